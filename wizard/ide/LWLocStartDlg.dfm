object dlgLocStart: TdlgLocStart
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Start localization...'
  ClientHeight = 170
  ClientWidth = 380
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblBaseLocale: TLabel
    Left = 12
    Top = 14
    Width = 120
    Height = 13
    Caption = 'Base language:'
    FocusControl = cbBaseLocale
  end
  object cbBaseLocale: TComboBox
    Left = 12
    Top = 30
    Width = 356
    Height = 21
    Style = csDropDownList
    TabOrder = 0
  end
  object lblLangFolder: TLabel
    Left = 12
    Top = 60
    Width = 356
    Height = 13
    Caption = 'Folder of language files (empty: the project'#39's folder):'
    FocusControl = edLangFolder
  end
  object edLangFolder: TEdit
    Left = 12
    Top = 76
    Width = 356
    Height = 21
    TabOrder = 1
  end
  object cbAddAPI: TCheckBox
    Left = 12
    Top = 106
    Width = 356
    Height = 17
    Caption = 'Add Idiomatix'#39's API'
    Checked = True
    State = cbChecked
    TabOrder = 2
  end
  object btnOK: TButton
    Left = 150
    Top = 136
    Width = 130
    Height = 25
    Caption = 'Localize my project!'
    Default = True
    ModalResult = 1
    TabOrder = 3
  end
  object btnCancel: TButton
    Left = 288
    Top = 136
    Width = 80
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 4
  end
end
