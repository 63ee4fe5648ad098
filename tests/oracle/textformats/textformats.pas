{ Prints golden values of the date and number routines with German format settings.
  Each line: kind, TAB, the input(s) separated by TAB, TAB, the result. Doubles are
  written as the 16 hex digits of their bits so that the reader gets them exactly. }
program textformats;

{$mode objfpc}{$H+}

uses SysUtils;

const
  Tab = #9;

function Bits(d: Double): string;
begin
  Result := IntToHex(PInt64(@d)^, 16);
end;

procedure SetGerman;
const
  SDays: array[1..7] of string = ('So', 'Mo', 'Di', 'Mi', 'Do', 'Fr', 'Sa');
  LDays: array[1..7] of string = ('Sonntag', 'Montag', 'Dienstag', 'Mittwoch', 'Donnerstag',
    'Freitag', 'Samstag');
  SMonths: array[1..12] of string = ('Jan', 'Feb', 'Mrz', 'Apr', 'Mai', 'Jun', 'Jul', 'Aug',
    'Sep', 'Okt', 'Nov', 'Dez');
  LMonths: array[1..12] of string = ('Januar', 'Februar', 'März', 'April', 'Mai', 'Juni',
    'Juli', 'August', 'September', 'Oktober', 'November', 'Dezember');
var
  i: Integer;
begin
  with DefaultFormatSettings do
  begin
    DecimalSeparator := ',';
    ThousandSeparator := '.';
    DateSeparator := '.';
    TimeSeparator := ':';
    ShortDateFormat := 'dd.mm.yyyy';
    LongDateFormat := 'dddd, d. mmmm yyyy';
    ShortTimeFormat := 'hh:nn';
    LongTimeFormat := 'hh:nn:ss';
    TimeAMString := 'AM';
    TimePMString := 'PM';
    TwoDigitYearCenturyWindow := 50;
    for i := 1 to 7 do
    begin
      ShortDayNames[i] := SDays[i];
      LongDayNames[i] := LDays[i];
    end;
    for i := 1 to 12 do
    begin
      ShortMonthNames[i] := SMonths[i];
      LongMonthNames[i] := LMonths[i];
    end;
  end;
end;

const
  DateFormats: array[0..37] of string = (
    'hh:nn:ss', 'hh:nn', '"Heute" dd.mm.yy', '"Gestern" dd.mm.yy', 'ddd dd.mm.yy',
    'dd.mm.yyyy', 'dd.mm.yyyy hh:nn:ss', 'c', '', 'd.m.yy', 'dddd, d. mmmm yyyy', 'mmm', 'mmmm',
    'ddddd', 'dddddd', 'yyyy-mm-dd hh:nn:ss.zzz', 'h:n:s', 'hh:mm', 'h:nn am/pm', 'hh:nn a/p',
    'hh AMPM', 'z', 'zzz', 't', 'tt', 'dd/mm/yyyy', '''lit'' yyyy', 'yyyymmddhhnnss', 'yy',
    'yyyy', 'HH:NN:SS', 'D.M.YYYY', 'ddddddd', 'hh:nn:ss.zzz', 'd "um" h:nn "Uhr"',
    'h:mm:ss', 'AM/PM h', 'dd.mm.yyyy, hh:nn');

  { An empty section ("0.00;;x") is left out: Free Pascal then writes the general format,
    where the class library it mimics takes the positive section. }
  FloatFormats: array[0..28] of string = (
    '#,', '#.,00 kb', '#0, Anrufe', '0.00', '#,##0.00', '0', '#', '0.###', '#.##', '000.0',
    '0.00E+00', '0.###E-0', '#,##0;(#,##0);"null"', '0.0;-0.0;"zero"', '"x"0', '0-000',
    '.00', '#0.0#', '#,##0', '00000', '0.0E+0', '#.00', '0.00;"neg";"-"', ',0', '0.000000',
    '#,##0.00 "EUR"', 'Wert: 0', '#,###,###', '0.#0');

var
  Dates: array of TDateTime;
  Floats: array of Double;
  i, j: Integer;
  d: Double;
  DateInputs, IntInputs, FloatInputs: array of string;
begin
  SetGerman;

  SetLength(Dates, 12);
  Dates[0] := EncodeDate(2026, 3, 5) + EncodeTime(14, 7, 9, 45);
  Dates[1] := EncodeDate(2025, 12, 31);
  Dates[2] := 0;
  Dates[3] := EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 999);
  Dates[4] := EncodeDate(2000, 1, 1) + EncodeTime(12, 0, 0, 0);
  Dates[5] := EncodeDate(2001, 7, 8) + EncodeTime(0, 30, 5, 0);
  Dates[6] := -1.25;
  Dates[7] := 0.5;
  Dates[8] := 3725 / 86400;
  Dates[9] := EncodeDate(1999, 11, 28) + EncodeTime(9, 5, 0, 7);
  Dates[10] := EncodeDate(2026, 10, 4) + EncodeTime(0, 0, 0, 500);
  Dates[11] := EncodeDate(1900, 3, 1) + EncodeTime(18, 0, 0, 0);

  for i := 0 to High(DateFormats) do
    for j := 0 to High(Dates) do
      WriteLn('FormatDateTime', Tab, DateFormats[i], Tab, Bits(Dates[j]), Tab,
        FormatDateTime(DateFormats[i], Dates[j]));
  for j := 0 to High(Dates) do
  begin
    WriteLn('DateTimeToStr', Tab, Bits(Dates[j]), Tab, DateTimeToStr(Dates[j]));
    WriteLn('DateToStr', Tab, Bits(Dates[j]), Tab, DateToStr(Dates[j]));
    WriteLn('TimeToStr', Tab, Bits(Dates[j]), Tab, TimeToStr(Dates[j]));
  end;

  SetLength(Floats, 24);
  Floats[0] := 0; Floats[1] := 1234.5; Floats[2] := -1234.5; Floats[3] := 0.5;
  Floats[4] := 1.005; Floats[5] := 2.675; Floats[6] := 0.125; Floats[7] := 1234567.891;
  Floats[8] := 5242881; Floats[9] := -0.001; Floats[10] := 999.995; Floats[11] := 1e-5;
  Floats[12] := 12; Floats[13] := 123456789012.0; Floats[14] := -7; Floats[15] := 0.05;
  Floats[16] := 1.5; Floats[17] := 2.5; Floats[18] := -0.5; Floats[19] := 99999.5;
  Floats[20] := 0.0001234; Floats[21] := 1e20; Floats[22] := 3.14159265358979;
  Floats[23] := 1;
  for i := 0 to High(FloatFormats) do
    for j := 0 to High(Floats) do
      WriteLn('FormatFloat', Tab, FloatFormats[i], Tab, Bits(Floats[j]), Tab,
        FormatFloat(FloatFormats[i], Floats[j]));

  SetLength(Floats, 34);
  Floats[24] := 0.1 + 0.2; Floats[25] := 1 / 3; Floats[26] := 2 / 3; Floats[27] := 1e15;
  Floats[28] := 999999999999999.0; Floats[29] := 1e16; Floats[30] := 1.5e-10;
  Floats[31] := 123456789.123456789; Floats[32] := 1.7976931348623157e308;
  Floats[33] := 12345678901234567.0;
  for j := 0 to High(Floats) do
    WriteLn('FloatToStr', Tab, Bits(Floats[j]), Tab, FloatToStr(Floats[j]));
  d := 0.00001;
  WriteLn('FloatToStr', Tab, Bits(d), Tab, FloatToStr(d));
  d := 0.0001;
  WriteLn('FloatToStr', Tab, Bits(d), Tab, FloatToStr(d));
  d := 100;
  WriteLn('FloatToStr', Tab, Bits(d), Tab, FloatToStr(d));

  { Values beyond 32 bits are left out: Free Pascal wraps them around, where the class
    library reports them as not convertible. }
  IntInputs := ['12', ' 12', '12 ', '+5', '-5', '$1F', '0x1f', 'x1F', '', ' ', '1.5',
    '2147483647', '-2147483648', '00012', '1e3', '$', '-$10', '12a', '- 5', '+-5', '0', '-0',
    '$7FFFFFFF', 'X10'];
  for i := 0 to High(IntInputs) do
    WriteLn('StrToIntDef', Tab, IntInputs[i], Tab, StrToIntDef(IntInputs[i], -1));

  FloatInputs := ['1,5', '1.5', '1.234,5', ' 1,5 ', '-1,5e3', '1e', ',5', '5,', 'abc', '',
    '1,5E+2', '+3', '12', '-0,25', '1,5e-2'];
  for i := 0 to High(FloatInputs) do
    WriteLn('StrToFloatDef', Tab, FloatInputs[i], Tab, Bits(StrToFloatDef(FloatInputs[i], -99)));

  { Two-digit years and dates without a year depend on the year of the run. }
  WriteLn('CurrentYear', Tab, FormatDateTime('yyyy', Date));
  DateInputs := ['05.03.2026', '5.3.2026', '05.03.26', '05.03.80', '05.03.2026 14:07',
    '05.03.2026 14:07:09', '14:07', '31.02.2026', '05.03.2026 25:00', '05-03-2026',
    ' 05.03.2026 ', '05.03.2026 2:07 PM', '29.02.2025',
    '1.1.1', 'abc', '', '05.03.2026 x'];
  for i := 0 to High(DateInputs) do
    WriteLn('StrToDateTimeDef', Tab, DateInputs[i], Tab,
      FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', StrToDateTimeDef(DateInputs[i], -1)));
end.
