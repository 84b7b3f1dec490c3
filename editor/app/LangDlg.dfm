object dlgLanguages: TdlgLanguages
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Open language(s)'
  ClientHeight = 262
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
  object gbLanguages: TGroupBox
    Left = 8
    Top = 4
    Width = 314
    Height = 216
    Caption = 'Languages'
    TabOrder = 0
    object lbLang: TCheckListBox
      Left = 8
      Top = 18
      Width = 298
      Height = 190
      TabOrder = 0
      OnClickCheck = lbLangClickCheck
    end
  end
  object btnOk: TButton
    Left = 85
    Top = 230
    Width = 75
    Height = 25
    Caption = 'Open'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object CancelBtn: TButton
    Left = 166
    Top = 230
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 247
    Top = 230
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
end
