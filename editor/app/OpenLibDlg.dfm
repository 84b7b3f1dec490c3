object dlgOpenLib: TdlgOpenLib
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Open Library'
  ClientHeight = 250
  ClientWidth = 330
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblSelect: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Caption = 'Select library:'
  end
  object lbLib: TCheckListBox
    Left = 8
    Top = 26
    Width = 314
    Height = 180
    TabOrder = 0
    OnClick = lbLibClick
    OnClickCheck = lbLibClickCheck
  end
  object btnOK: TButton
    Left = 87
    Top = 216
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 167
    Top = 216
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 247
    Top = 216
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
end
