{ Reads inifile/written.ini, a file written by our INI engine, with Free Pascal's TIniFile
  and prints what it finds, under German format settings. Each line: "section", TAB, name;
  or "value", TAB, section, TAB, key, TAB, ReadString, TAB, ReadInteger (default -999), TAB,
  ReadBool (default false, as 1/0), TAB, ReadFloat (default -1). Bytes outside printable
  ASCII are written \xHH; "\" is doubled.
  written.ini itself comes from the engine: QN_ORACLE_UPDATE=1 build/bin/foundation_ini_tests
  --gtest_filter='FastIniFileOracle.*', then ../regenerate.sh inifile. }
program inifile;

{$mode objfpc}{$H+}

uses SysUtils, Classes, IniFiles;

const
  Tab = #9;

function Esc(const s: string): string;
var
  c: Char;
begin
  Result := '';
  for c in s do
    if c = '\' then
      Result := Result + '\\'
    else if (Ord(c) < 32) or (Ord(c) > 126) then
      Result := Result + '\x' + IntToHex(Ord(c), 2)
    else
      Result := Result + c;
end;

var
  ini: TIniFile;
  sections, keys: TStringList;
  i, j: Integer;
  s, k: string;
begin
  DefaultFormatSettings.DecimalSeparator := ',';
  DefaultFormatSettings.ThousandSeparator := '.';
  DefaultFormatSettings.DateSeparator := '.';
  DefaultFormatSettings.TimeSeparator := ':';
  DefaultFormatSettings.ShortDateFormat := 'dd.mm.yyyy';
  DefaultFormatSettings.LongTimeFormat := 'hh:nn:ss';
  sections := TStringList.Create;
  keys := TStringList.Create;
  ini := TIniFile.Create('inifile/written.ini');
  try
    ini.ReadSections(sections);
    for i := 0 to sections.Count - 1 do
    begin
      s := sections[i];
      WriteLn('section', Tab, Esc(s));
      ini.ReadSection(s, keys);
      for j := 0 to keys.Count - 1 do
      begin
        k := keys[j];
        WriteLn('value', Tab, Esc(s), Tab, Esc(k), Tab, Esc(ini.ReadString(s, k, '<none>')), Tab,
          IntToStr(ini.ReadInteger(s, k, -999)), Tab, BoolToStr(ini.ReadBool(s, k, False), '1', '0'), Tab,
          FloatToStr(ini.ReadFloat(s, k, -1)));
      end;
    end;
  finally
    ini.Free;
    keys.Free;
    sections.Free;
  end;
end.
