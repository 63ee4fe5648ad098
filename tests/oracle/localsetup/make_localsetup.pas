{ Writes a LocalSetup.txt with the class library's TStringList (name=value lines, CommaText)
  and prints it as a C++ byte literal for linehub/localsetup_test.cpp.
  Build and run: fpc -Mdelphi make_localsetup.pas && ./make_localsetup }
program make_localsetup;

uses Classes, SysUtils;

function Escape(const S: AnsiString): AnsiString;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(S) do
    case S[I] of
      #0: Result := Result + '%0';
      #13: Result := Result + '%c';
      #10: Result := Result + '%n';
      '%': Result := Result + '%%';
    else
      Result := Result + S[I];
    end;
end;

var
  Setup, Msn, Rules: TStringList;
  Text: AnsiString;
  I: Integer;
  Line: AnsiString;
begin
  Setup := TStringList.Create;
  Msn := TStringList.Create;
  Rules := TStringList.Create;
  { The files come from Windows: CR LF line ends. }
  Setup.LineBreak := #13#10;
  Rules.LineBreak := #13#10;
  Msn.Add('123');
  Msn.Add('45 67');
  Msn.Add('a,b');
  Msn.Add('"q"');
  Rules.Add('0301*=Zentrale=');
  Rules.Add('0302=M'#$FC'ller<br>GmbH=n');
  Rules.Add('99%=Prozent=x');
  Setup.Values['CronMask'] := '0 0 8,12 * * *';
  Setup.Values['RespectedMandants'] := 'C:\Mandant1<br>MDT:Zwei';
  Setup.Values['LastUpdate'] := '01.02.2026<br>M'#$FC'ller';
  Setup.Values['UseFritzAsInline'] := '1';
  Setup.Values['FritzPort'] := '4711';
  Setup.Values['FritzHost'] := '192.168.178.1';
  Setup.Values['FritzMSN'] := Msn.CommaText;
  Setup.Values['ExtraSet'] := Escape(Rules.Text);
  Text := Setup.Text;
  WriteLn('const QByteArray kLocalSetupFile = QByteArray(');
  Line := '    "';
  for I := 1 to Length(Text) do
  begin
    Line := Line + '\x' + LowerCase(IntToHex(Ord(Text[I]), 2));
    if (I mod 40 = 0) and (I < Length(Text)) then
    begin
      WriteLn(Line + '"');
      Line := '    "';
    end;
  end;
  WriteLn(Line + '"');
  WriteLn('    , ', Length(Text), ');');
end.
