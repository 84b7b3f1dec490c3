{ Converts form streams between their text, binary and resource-headed forms with the
  Classes unit of the compiler's run-time library. Used to make reference fixtures and by
  the interop tests.
  Usage: form_fixture_conv txt2bin|bin2txt|txt2res|res2txt <input> <output> }
program form_fixture_conv;

{$mode objfpc}{$H+}

uses
  Classes, SysUtils;

var
  Mode: string;
  Src: TFileStream;
  Dst: TMemoryStream;
begin
  if ParamCount <> 3 then
  begin
    WriteLn(StdErr, 'usage: form_fixture_conv txt2bin|bin2txt|txt2res|res2txt <input> <output>');
    Halt(2);
  end;
  Mode := ParamStr(1);
  Dst := TMemoryStream.Create;
  try
    Src := TFileStream.Create(ParamStr(2), fmOpenRead or fmShareDenyWrite);
    try
      try
        if Mode = 'txt2bin' then
          ObjectTextToBinary(Src, Dst)
        else if Mode = 'bin2txt' then
          ObjectBinaryToText(Src, Dst)
        else if Mode = 'txt2res' then
          ObjectTextToResource(Src, Dst)
        else if Mode = 'res2txt' then
          ObjectResourceToText(Src, Dst)
        else
        begin
          WriteLn(StdErr, 'unknown mode ', Mode);
          Halt(2);
        end;
      except
        on E: Exception do
        begin
          WriteLn(StdErr, E.ClassName, ': ', E.Message);
          Halt(1);
        end;
      end;
    finally
      Src.Free;
    end;
    Dst.SaveToFile(ParamStr(3));
  finally
    Dst.Free;
  end;
end.
