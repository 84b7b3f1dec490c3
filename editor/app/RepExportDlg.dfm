object dlgRepExport: TdlgRepExport
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Repository Export'
  ClientHeight = 356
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
    Left = 8
    Top = 8
    Width = 364
    Height = 13
    Caption = 'Base Locale'
    FocusControl = cbBaseLocale
  end
  object cbBaseLocale: TComboBox
    Left = 8
    Top = 24
    Width = 364
    Height = 21
    Style = csDropDownList
    TabOrder = 0
    OnChange = cbBaseLocaleChange
  end
  object lblLang: TLabel
    Left = 8
    Top = 54
    Width = 364
    Height = 13
    Caption = ' Languages to be exported '
    FocusControl = lbLang
  end
  object lbLang: TCheckListBox
    Left = 8
    Top = 70
    Width = 364
    Height = 140
    TabOrder = 1
    OnClickCheck = lbLangClickCheck
  end
  object rgStrFormat: TRadioGroup
    Left = 8
    Top = 218
    Width = 364
    Height = 60
    Caption = 'Strings format'
    ItemIndex = 0
    Items.Strings = (
      'C - style'
      'DFN (Delphi) - style')
    TabOrder = 2
  end
  object edFileName: TEdit
    Left = 8
    Top = 288
    Width = 336
    Height = 21
    TabOrder = 3
    OnChange = edFileNameChange
  end
  object btnFileName: TButton
    Left = 348
    Top = 287
    Width = 24
    Height = 23
    Caption = '...'
    TabOrder = 4
    OnClick = btnFileNameClick
  end
  object btnOK: TButton
    Left = 135
    Top = 322
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 5
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 216
    Top = 322
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 6
  end
  object btnHelp: TButton
    Left = 297
    Top = 322
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 7
    OnClick = btnHelpClick
  end
  object SaveDialog: TSaveDialog
    Filter = 'XML files (*.xml)|*.xml|TMX files (*.tmx)|*.tmx'
    Title = 'Select file to export to'
    Left = 16
    Top = 320
  end
end
