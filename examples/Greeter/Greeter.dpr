program Greeter;

uses
  Forms,
  MainForm in 'MainForm.pas' {FormMain},
  AboutForm in 'AboutForm.pas' {FormAbout};

{$R *.res}
{$R Greeter.VIR}

begin
  Application.Initialize;
  Application.Title := 'Greeter';
  Application.CreateForm(TFormMain, FormMain);
  Application.Run;
end.
