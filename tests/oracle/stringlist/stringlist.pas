{ Prints golden values of TStringList: text, comma text, delimited text and name=value
  access. Each line: kind, TAB, input(s), TAB, result. Texts are escaped (\\ \r \n \t);
  a list is written as its count, ":", and its items joined by "|". }
program stringlist;

{$mode objfpc}{$H+}

uses SysUtils, Classes;

const
  Tab = #9;
  Keys: array[0..9] of string = ('a', 'A', 'b', 'c', '', 'd', 'x', ' e ', 'e', 'f');

function Esc(const s: string): string;
var
  c: Char;
begin
  Result := '';
  for c in s do
    case c of
      '\': Result := Result + '\\';
      #13: Result := Result + '\r';
      #10: Result := Result + '\n';
      #9: Result := Result + '\t';
    else
      Result := Result + c;
    end;
end;

function ListText(l: TStrings): string;
var
  i: Integer;
begin
  Result := IntToStr(l.Count) + ':';
  for i := 0 to l.Count - 1 do
  begin
    if i > 0 then
      Result := Result + '|';
    Result := Result + Esc(l[i]);
  end;
end;

function MakeList(const items: array of string): TStringList;
var
  s: string;
begin
  Result := TStringList.Create;
  for s in items do
    Result.Add(s);
end;

procedure SetComma(const s: string);
var
  l: TStringList;
begin
  l := TStringList.Create;
  l.CommaText := s;
  WriteLn('SetCommaText', Tab, Esc(s), Tab, ListText(l));
  l.Free;
end;

procedure GetComma(const items: array of string);
var
  l: TStringList;
begin
  l := MakeList(items);
  WriteLn('GetCommaText', Tab, ListText(l), Tab, Esc(l.CommaText));
  l.Free;
end;

procedure Delimited(const s: string; delim, quote: Char; strict: Boolean);
var
  l: TStringList;
begin
  l := TStringList.Create;
  l.Delimiter := delim;
  l.QuoteChar := quote;
  l.StrictDelimiter := strict;
  l.DelimitedText := s;
  WriteLn('SetDelimitedText', Tab, delim, quote, BoolToStr(strict, '1', '0'), Tab, Esc(s), Tab,
    ListText(l));
  WriteLn('GetDelimitedText', Tab, delim, quote, BoolToStr(strict, '1', '0'), Tab, ListText(l),
    Tab, Esc(l.DelimitedText));
  l.Free;
end;

procedure SetText(const s: string);
var
  l: TStringList;
begin
  { Splitting uses the default line break, which reads CR, LF and CR LF; an explicit
    LineBreak would make Free Pascal split on that one only. Joining uses CR LF. }
  l := TStringList.Create;
  l.Text := s;
  l.LineBreak := #13#10;
  WriteLn('SetText', Tab, Esc(s), Tab, ListText(l), Tab, Esc(l.Text));
  l.Free;
end;

var
  l: TStringList;
  i: Integer;
begin
  SetComma('a,b,c');
  SetComma('a b,c');
  SetComma('"a b",c');
  SetComma('"a ""q"" b",c');
  SetComma('a,,b');
  SetComma('a,');
  SetComma(',a');
  SetComma('  a , b  ');
  SetComma('"unclosed');
  SetComma('"ab"cd,e');
  SetComma('');
  SetComma(' ');
  SetComma('"",""');
  SetComma('a;b');
  SetComma('"a,b"');
  SetComma('''x'',y');
  SetComma('0171123,030456');
  SetComma('x="1 2",y');

  GetComma(['a', 'b']);
  GetComma(['a b', 'c']);
  GetComma(['a"b']);
  GetComma(['']);
  GetComma(['', '']);
  GetComma(['a', '']);
  GetComma(['a,b']);
  GetComma(['x=y', 'z']);
  GetComma([' lead']);
  GetComma(['semi;colon']);
  GetComma([]);
  GetComma(['0171123', '030456']);

  Delimited('a;b c;"d;e"', ';', '"', False);
  Delimited('a;b c;"d;e"', ';', '"', True);
  Delimited('''it''''s'';x y;;', ';', '''', False);
  Delimited('''it''''s'';x y;;', ';', '''', True);
  Delimited(' a | b ', '|', '"', True);

  SetText('a'#13#10'b');
  SetText('a'#10'b');
  SetText('a'#13'b');
  SetText('a'#13#10);
  SetText('a'#13#10#13#10'b');
  SetText(#13#10);
  SetText('a'#10#13'b');
  SetText('');
  SetText('a'#13#13#10'b'#10#10);

  l := MakeList(['a=1', 'B=2', 'a=3', 'c', '=x', 'd=', ' e = 5 ', 'f=g=h']);
  for i := 0 to High(Keys) do
    WriteLn('Values', Tab, ListText(l), Tab, Esc(Keys[i]), Tab, Esc(l.Values[Keys[i]]), Tab,
      IntToStr(l.IndexOfName(Keys[i])));
  for i := 0 to l.Count - 1 do
    WriteLn('NameAndValue', Tab, ListText(l), Tab, IntToStr(i), Tab, Esc(l.Names[i]), Tab,
      Esc(l.ValueFromIndex[i]));
  WriteLn('IndexOf', Tab, ListText(l), Tab, 'C', Tab, IntToStr(l.IndexOf('C')));
  { Values['b'] := '' is left out: Free Pascal keeps the line as "b=", where the class
    library deletes it. }
  l.Values['A'] := '9';
  WriteLn('SetValue', Tab, 'A=9', Tab, ListText(l));
  l.Values['new'] := 'v w';
  WriteLn('SetValue', Tab, 'new=v w', Tab, ListText(l));
  l.Free;
end.
