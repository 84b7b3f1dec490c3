object QtBrokenForm: TQtBrokenForm
  Left = 0
  Top = 0
  Caption = 'Broken form'
  ClientHeight = 80
  ClientWidth = 200
  object OkButton: TButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Caption = 'OK'
    OnClick = MissingClick
  end
end
