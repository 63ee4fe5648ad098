{ Reads a record stream of the fixture layout (see writefixtures.pas) with the class
  library's binary object reader (TReader) and prints one line per field entry:
    <record>.<group>.<field>=<value>
  null; integers in decimal; floats as the hex bits of the double they round to; currency as
  its fixed-point integer; booleans 0/1; texts as the hex of their UTF-8 bytes. }
program readback;
{$mode objfpc}{$H+}
uses Classes, SysUtils;

const
  Kinds = 'ILSMFCDTBXW';

function Hex(const B: RawByteString): string;
var i: Integer;
begin
  Result := '';
  for i := 1 to Length(B) do Result := Result + IntToHex(Ord(B[i]), 2);
end;

var
  M: TMemoryStream;
  R: TReader;
  Rec, Group, Field: Integer;
  D: Double;
  C: Currency;
  V: string;
begin
  M := TMemoryStream.Create;
  M.LoadFromFile(ParamStr(1));
  R := TReader.Create(M, 16384);
  R.ReadSignature;
  R.ReadListBegin;
  Rec := 0;
  while not R.EndOfList do begin
    Inc(Rec);
    R.ReadListBegin;
    Group := 0;
    repeat
      Inc(Group);
      WriteLn(Rec, '.', Group, '.state=', R.ReadInteger);
      for Field := 1 to Length(Kinds) do begin
        if R.ReadBoolean then
          V := 'null'
        else
          case Kinds[Field] of
            'I': V := IntToStr(R.ReadInteger);
            'L': V := IntToStr(R.ReadInt64);
            'F', 'D', 'T': begin D := R.ReadFloat; V := IntToHex(PInt64(@D)^, 16); end;
            'C': begin C := R.ReadFloat; V := IntToStr(PInt64(@C)^); end;
            'B': if R.ReadBoolean then V := '1' else V := '0';
          else
            V := Hex(UTF8Encode(R.ReadUnicodeString));
          end;
        WriteLn(Rec, '.', Group, '.', Kinds[Field], '=', V);
      end;
    until R.EndOfList;
    R.ReadListEnd;
  end;
  R.ReadListEnd;
  R.Free;
  M.Free;
end.
