object dlgLanguageProperties: TdlgLanguageProperties
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Language properties'
  ClientHeight = 420
  ClientWidth = 500
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object lblBasedOn: TLabel
    Left = 8
    Top = 8
    Width = 200
    Height = 13
    Caption = 'Based On Language'
    FocusControl = cbBasedOn
  end
  object cbBasedOn: TComboBox
    Left = 8
    Top = 24
    Width = 230
    Height = 21
    Style = csDropDownList
    TabOrder = 0
  end
  object lblLangId: TLabel
    Left = 8
    Top = 54
    Width = 200
    Height = 13
    Caption = 'Language Identifier'
    FocusControl = tvLang
  end
  object tvLang: TTreeView
    Left = 8
    Top = 70
    Width = 230
    Height = 300
    HideSelection = False
    ReadOnly = True
    TabOrder = 1
    OnChange = tvLangChange
    OnChanging = tvLangChanging
  end
  object lblEngName: TLabel
    Left = 250
    Top = 54
    Width = 200
    Height = 13
    Caption = 'English Name'
    FocusControl = edEngName
  end
  object edEngName: TEdit
    Left = 250
    Top = 70
    Width = 242
    Height = 21
    TabOrder = 2
    OnChange = edEngNameChange
    OnKeyPress = edEngNameKeyPress
  end
  object lblLocalName: TLabel
    Left = 250
    Top = 100
    Width = 200
    Height = 13
    Caption = 'Localized Name'
    FocusControl = edLocalName
  end
  object edLocalName: TEdit
    Left = 250
    Top = 116
    Width = 242
    Height = 21
    TabOrder = 3
  end
  object lblExt: TLabel
    Left = 250
    Top = 146
    Width = 100
    Height = 13
    Caption = 'Abbreviation'
    FocusControl = edExt
  end
  object edExt: TEdit
    Left = 250
    Top = 162
    Width = 80
    Height = 21
    MaxLength = 3
    ReadOnly = True
    TabOrder = 4
  end
  object lblLCID: TLabel
    Left = 350
    Top = 146
    Width = 60
    Height = 13
    Caption = 'LCID'
  end
  object lbLCIDvalue: TLabel
    Left = 350
    Top = 166
    Width = 100
    Height = 13
    Caption = '0'
  end
  object lblVersion: TLabel
    Left = 250
    Top = 196
    Width = 200
    Height = 13
    Caption = 'Version:'
  end
  object chbUntranslatedAsNative: TCheckBox
    Left = 250
    Top = 222
    Width = 242
    Height = 17
    Caption = 'Always show untranslated as native'
    TabOrder = 5
  end
  object chbAutoTranslate: TCheckBox
    Left = 250
    Top = 246
    Width = 242
    Height = 17
    Caption = 'Try to automatically translate via Google'
    TabOrder = 6
  end
  object btnOK: TButton
    Left = 255
    Top = 386
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 7
  end
  object btnCancel: TButton
    Left = 336
    Top = 386
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 8
  end
  object btnHelp: TButton
    Left = 417
    Top = 386
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 9
    OnClick = btnHelpClick
  end
end
