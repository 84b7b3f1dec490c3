unit MainForm;

interface

uses
  Classes, Controls, Forms, StdCtrls;

type
  TFormMain = class(TForm)
    LabelWelcome: TLabel;
    EditName: TEdit;
    ButtonGreet: TButton;
    ButtonAbout: TButton;
    procedure ButtonGreetClick(Sender: TObject);
    procedure ButtonAboutClick(Sender: TObject);
  end;

var
  FormMain: TFormMain;

implementation

uses
  Dialogs, SysUtils, AboutForm;

{$R *.dfm}

resourcestring
  SHello = 'Hello, %s!';
  SNoName = 'Please type your name first.';

procedure TFormMain.ButtonGreetClick(Sender: TObject);
begin
  if Trim(EditName.Text) = '' then
    ShowMessage(SNoName)
  else
    ShowMessage(Format(SHello, [EditName.Text]));
end;

procedure TFormMain.ButtonAboutClick(Sender: TObject);
begin
  with TFormAbout.Create(Self) do
  try
    ShowModal;
  finally
    Free;
  end;
end;

end.
