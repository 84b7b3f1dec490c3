object dlgRepLangProp: TdlgRepLangProp
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Language properties'
  ClientHeight = 360
  ClientWidth = 320
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblLang: TLabel
    Left = 8
    Top = 8
    Width = 304
    Height = 13
    Caption = 'Language Identifier'
    FocusControl = tvLang
  end
  object tvLang: TTreeView
    Left = 8
    Top = 24
    Width = 304
    Height = 292
    HideSelection = False
    Indent = 19
    ReadOnly = True
    TabOrder = 0
    OnChange = tvLangChange
  end
  object btnOK: TButton
    Left = 76
    Top = 326
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object btnCancel: TButton
    Left = 157
    Top = 326
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 237
    Top = 326
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
end
