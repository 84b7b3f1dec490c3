unit AboutForm;

interface

uses
  Classes, Controls, Forms, StdCtrls;

type
  TFormAbout = class(TForm)
    LabelTitle: TLabel;
    MemoNotes: TMemo;
    ButtonOk: TButton;
    procedure FormCreate(Sender: TObject);
  end;

implementation

{$R *.dfm}

resourcestring
  SVersion = 'Version %d.%d';

procedure TFormAbout.FormCreate(Sender: TObject);
begin
  LabelTitle.Caption := LabelTitle.Caption + ' ' + Format(SVersion, [1, 0]);
end;

end.
