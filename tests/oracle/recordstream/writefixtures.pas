{ Writes the record stream fixtures with the class library's binary object writer (TWriter).
  Field layout of every record, one entry per field:
    I Integer, L Largeint, S String, M Memo, F Float, C Currency, D DateTime, T Time,
    B Boolean, X Blob, W WideString
  written.bin: the bytes our writer must produce for the same rows.
  accepted.bin: other forms a reader meets (wide and ANSI texts, floats for large integers,
  integers for floats, a second record version, 4-byte UTF-8). }
program writefixtures;
{$mode objfpc}{$H+}{$codepage utf8}
uses Classes, SysUtils;

var
  W: TWriter;

procedure Tag(T: Byte); begin W.Write(T, 1); end;
procedure Len(L: LongInt); begin W.Write(L, 4); end;
procedure Bytes(const B: RawByteString); begin if Length(B) > 0 then W.Write(B[1], Length(B)); end;

procedure Null; begin W.WriteBoolean(True); end;
procedure Int(V: Int64); begin W.WriteBoolean(False); W.WriteInteger(V); end;
procedure Flt(V: Double); begin W.WriteBoolean(False); W.WriteFloat(V); end;
procedure Cur(V: Currency); begin W.WriteBoolean(False); W.WriteFloat(V); end;
procedure Bool(V: Boolean); begin W.WriteBoolean(False); W.WriteBoolean(V); end;
procedure Ascii(const S: RawByteString); begin W.WriteBoolean(False); W.WriteString(S); end;
procedure Wide(const U: UnicodeString); begin W.WriteBoolean(False); W.WriteWideString(U); end;
{ Raw forms the writer has no method for. }
procedure Utf8Raw(const B: RawByteString); begin W.WriteBoolean(False); Tag(20); Len(Length(B)); Bytes(B); end;
procedure Utf8(const U: UnicodeString); begin Utf8Raw(UTF8Encode(U)); end;
procedure AnsiShort(const B: RawByteString); begin W.WriteBoolean(False); Tag(6); Tag(Length(B)); Bytes(B); end;
procedure AnsiLong(const B: RawByteString); begin W.WriteBoolean(False); Tag(12); Len(Length(B)); Bytes(B); end;

procedure NullsFrom(Count: Integer); var i: Integer; begin for i := 1 to Count do Null; end;

procedure BeginStream(const FileName: string; var M: TMemoryStream);
begin
  M := TMemoryStream.Create;
  W := TWriter.Create(M, 16384);
  W.WriteSignature;
  W.WriteListBegin;
end;

procedure EndStream(const FileName: string; M: TMemoryStream);
begin
  W.WriteListEnd;
  W.Free;
  M.SaveToFile(FileName);
  M.Free;
end;

var
  M: TMemoryStream;
begin
  BeginStream('written.bin', M);
  { 1: every field with a value }
  W.WriteListBegin; W.WriteInteger(0);
  Int(-128); Int(5000000000); Ascii('abc'); Ascii(StringOfChar('x', 300)); Flt(1.5); Cur(12.3456);
  Flt(45000.5); Flt(0.0); Bool(True); Utf8(UnicodeString(#0#1) + WideChar($FF) + WideChar($20AC)); Utf8('Grüße €');
  W.WriteListEnd;
  { 2: lengths at the short/long boundary, a 0.0 date, empty texts }
  W.WriteListBegin; W.WriteInteger(0);
  Int(127); Int(-1); Ascii(StringOfChar('a', 255)); Ascii(StringOfChar('b', 256)); Flt(-0.1); Cur(-0.0005);
  Flt(0.0); Flt(0.75); Bool(False); Ascii('blob'); Ascii('');
  W.WriteListEnd;
  { 3: integer widths and large values }
  W.WriteListBegin; W.WriteInteger(0);
  Int(-129); Int(2147483648); Ascii(''); Utf8('ä'); Flt(1e300); Cur(1234567890.1234);
  Flt(-693593.0); Flt(0.999988425925926); Bool(True); Null; Null;
  W.WriteListEnd;
  W.WriteListBegin; W.WriteInteger(0);
  Int(32767); Int(-9223372036854775807 - 1); NullsFrom(9);
  W.WriteListEnd;
  W.WriteListBegin; W.WriteInteger(0);
  Int(-32769); Int(9223372036854775807); NullsFrom(9);
  W.WriteListEnd;
  { 6: all null }
  W.WriteListBegin; W.WriteInteger(0); NullsFrom(11); W.WriteListEnd;
  { 7: a modified record with its older version }
  W.WriteListBegin;
  W.WriteInteger(1); Int(1); NullsFrom(10);
  W.WriteInteger(0); Int(2); NullsFrom(10);
  W.WriteListEnd;
  EndStream('written.bin', M);

  BeginStream('accepted.bin', M);
  W.WriteListBegin; W.WriteInteger(2);
  W.WriteBoolean(False); Tag(4); Len(5);                         { I: 4-byte form of a small value }
  Flt(5000000000.0);                                             { L: float, as older writers sent it }
  Wide('Wide ä');                                                { S: UTF-16 }
  AnsiLong('Gr'#$FC#$DF'e');                                     { M: ANSI long text }
  Int(7);                                                        { F: integer for a float }
  Int(3);                                                        { C: integer amount }
  Flt(0.0);                                                      { D: 0.0 is null }
  Int(0);                                                        { T: midnight as an integer }
  W.WriteBoolean(False); Tag(9);                                 { B: true }
  AnsiShort(#$E4#$80);                                           { X: ANSI bytes }
  Utf8Raw(#$F0#$9F#$98#$80 + #$ED#$A0#$BD#$ED#$B8#$80);          { W: 4-byte and surrogate forms }
  { a second group: the older version }
  W.WriteInteger(0);
  Tag(13); W.WriteInteger(20);                                          { a null flag that is neither 8 nor 9 }
  NullsFrom(10);
  W.WriteListEnd;
  EndStream('accepted.bin', M);
end.
