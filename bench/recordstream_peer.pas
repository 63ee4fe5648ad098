{ Peer of recordstream_bench.cpp: the class library's binary object writer (TWriter) and
  reader (TReader) on the same 100 000 rows of the message table layout, written and read
  field by field as a record stream. Prints the best and the median of five runs of each in
  milliseconds (compare medians with the benchmark's).
  fpc -O2 recordstream_peer.pas && ./recordstream_peer }
program recordstream_peer;
{$mode objfpc}{$H+}{$codepage utf8}
uses Classes, SysUtils, DateUtils;

const
  Rows = 100000;
  Runs = 5;

type
  TRow = record
    Uid, MsgUid, FileDataPath, FileName, Subject, From, Account: string;
    Id, Status, MsgType, Mandant, Prio, Reply: LongInt;
    Date, FromDate: Double;
    Attachments, ToAdress, AdressId, Computer, View, Body, AName: string;
  end;

var
  Data, Back: array of TRow;

procedure MakeRows;
var i: Integer; BodyText: string;
begin
  SetLength(Data, Rows);
  BodyText := '';
  for i := 1 to 4 do BodyText := BodyText + 'Anruf von 0711 123456 am 13.12.2026 um 10:15:00. ';
  for i := 0 to Rows - 1 do
    with Data[i] do begin
      Uid := IntToHex(i, 32);
      Id := i + 1;
      MsgUid := '{' + Format('%.36d', [i]) + '}';
      FileDataPath := '2026\12\13\';
      FileName := Uid + '.eml';
      Date := 46000.0 + i / 1440.0;
      Subject := 'Anruf';
      if i mod 4 = 0 then From := 'Müller GmbH <0711 123456>' else From := 'Meier KG <0711 654321>';
      Account := 'Telefon';
      Status := 0; MsgType := 2; FromDate := Date;
      Attachments := ''; ToAdress := 'info@example.com';
      AdressId := 'A' + IntToStr(i); Computer := 'PC01';
      View := '<b>Anruf</b> von 0711 123456<br>Zeit: 10:15';
      Body := BodyText; Mandant := 1; Prio := 0; Reply := 0; AName := 'Müller';
    end;
end;

procedure WStr(W: TWriter; const S: string); begin W.WriteBoolean(False); W.WriteString(S); end;
procedure WInt(W: TWriter; V: LongInt); begin W.WriteBoolean(False); W.WriteInteger(V); end;
procedure WFlt(W: TWriter; V: Double); begin W.WriteBoolean(False); W.WriteFloat(V); end;

procedure WriteRows(M: TMemoryStream);
var W: TWriter; i: Integer;
begin
  W := TWriter.Create(M, 16384);
  W.WriteSignature;
  W.WriteListBegin;
  for i := 0 to Rows - 1 do
    with Data[i] do begin
      W.WriteListBegin; W.WriteInteger(0);
      WStr(W, Uid); WInt(W, Id); WStr(W, MsgUid); WStr(W, FileDataPath); WStr(W, FileName); WFlt(W, Date);
      WStr(W, Subject); WStr(W, From); WStr(W, Account); WInt(W, Status); WInt(W, MsgType); WFlt(W, FromDate);
      WStr(W, Attachments); WStr(W, ToAdress); W.WriteBoolean(True); WStr(W, AdressId); WStr(W, Computer);
      WStr(W, View); WStr(W, Body); WInt(W, Mandant); WInt(W, Prio); WInt(W, Reply); WStr(W, AName);
      W.WriteListEnd;
    end;
  W.WriteListEnd;
  W.Free;
end;

function RStr(R: TReader): string; begin if R.ReadBoolean then Result := '' else Result := R.ReadString; end;
function RInt(R: TReader): LongInt; begin if R.ReadBoolean then Result := 0 else Result := R.ReadInteger; end;
function RFlt(R: TReader): Double; begin if R.ReadBoolean then Result := 0 else Result := R.ReadFloat; end;

procedure ReadRows(M: TMemoryStream);
var R: TReader; n: Integer; Del: Double;
begin
  SetLength(Back, 0);
  SetLength(Back, Rows);
  M.Position := 0;
  R := TReader.Create(M, 16384);
  R.ReadSignature;
  R.ReadListBegin;
  n := 0;
  while not R.EndOfList do begin
    R.ReadListBegin;
    repeat
      R.ReadInteger;
      with Back[n] do begin
        Uid := RStr(R); Id := RInt(R); MsgUid := RStr(R); FileDataPath := RStr(R); FileName := RStr(R);
        Date := RFlt(R); Subject := RStr(R); From := RStr(R); Account := RStr(R); Status := RInt(R);
        MsgType := RInt(R); FromDate := RFlt(R); Attachments := RStr(R); ToAdress := RStr(R); Del := RFlt(R);
        AdressId := RStr(R); Computer := RStr(R); View := RStr(R); Body := RStr(R); Mandant := RInt(R);
        Prio := RInt(R); Reply := RInt(R); AName := RStr(R);
      end;
    until R.EndOfList;
    R.ReadListEnd;
    Inc(n);
  end;
  R.ReadListEnd;
  R.Free;
  if (n <> Rows) or (Del <> 0) then Halt(1);
end;

type
  TTimes = array[1..Runs] of Int64;

function Best(const Times: TTimes): Int64;
var i: Integer;
begin
  Result := Times[1];
  for i := 2 to Runs do if Times[i] < Result then Result := Times[i];
end;

function Median(Times: TTimes): Int64;
var i, j: Integer; t: Int64;
begin
  for i := 1 to Runs - 1 do
    for j := i + 1 to Runs do
      if Times[j] < Times[i] then begin t := Times[i]; Times[i] := Times[j]; Times[j] := t; end;
  Result := Times[(Runs + 1) div 2];
end;

var
  M: TMemoryStream;
  Run: Integer;
  T: TDateTime;
  WriteTimes, ReadTimes: TTimes;
begin
  MakeRows;
  for Run := 1 to Runs do begin
    M := TMemoryStream.Create;
    T := Now; WriteRows(M); WriteTimes[Run] := MilliSecondsBetween(Now, T);
    T := Now; ReadRows(M); ReadTimes[Run] := MilliSecondsBetween(Now, T);
    if Run = Runs then WriteLn('bytes: ', M.Size);
    M.Free;
  end;
  WriteLn('write 100000 rows: ', Best(WriteTimes), ' ms (median ', Median(WriteTimes), ' ms)');
  WriteLn('read 100000 rows: ', Best(ReadTimes), ' ms (median ', Median(ReadTimes), ' ms)');
end.
