object dlgGotoLine: TdlgGotoLine
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Go to Line Number'
  ClientHeight = 96
  ClientWidth = 232
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblLine: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Caption = 'Enter new line number:'
    FocusControl = edLine
  end
  object edLine: TEdit
    Left = 8
    Top = 26
    Width = 216
    Height = 21
    TabOrder = 0
    OnChange = edLineChange
    OnKeyPress = edLineKeyPress
  end
  object btnOK: TButton
    Left = 68
    Top = 62
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 149
    Top = 62
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
