object dlgRepRefresh: TdlgRepRefresh
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Refresh repository'
  ClientHeight = 330
  ClientWidth = 492
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblNativeLabel: TLabel
    Left = 8
    Top = 8
    Width = 66
    Height = 13
    Caption = 'Native string'
  end
  object lblNativeName: TLabel
    Left = 80
    Top = 8
    Width = 400
    Height = 13
    Caption = '( )'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lblNative: TLabel
    Left = 8
    Top = 26
    Width = 476
    Height = 20
    AutoSize = False
    Caption = 'lblNative'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -17
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    ParentShowHint = False
    ShowHint = True
  end
  object lblValueLabel: TLabel
    Left = 8
    Top = 56
    Width = 66
    Height = 13
    Caption = 'Translation'
  end
  object lblLangName: TLabel
    Left = 80
    Top = 56
    Width = 400
    Height = 13
    Caption = '( )'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lblValue: TLabel
    Left = 8
    Top = 74
    Width = 476
    Height = 20
    AutoSize = False
    Caption = 'lblValue'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -17
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
    ParentShowHint = False
    ShowHint = True
  end
  object lblPairs: TLabel
    Left = 8
    Top = 106
    Width = 180
    Height = 13
    Caption = 'Translations found in the Repository'
  end
  object lbPairs: TListBox
    Left = 8
    Top = 124
    Width = 476
    Height = 160
    ParentShowHint = False
    ShowHint = True
    TabOrder = 0
    OnClick = lbPairsClick
    OnDblClick = lbPairsDblClick
  end
  object btnUpdate: TButton
    Left = 8
    Top = 296
    Width = 75
    Height = 25
    Caption = '&Update'
    TabOrder = 1
    OnClick = btnUpdateClick
  end
  object btnAdd: TButton
    Left = 88
    Top = 296
    Width = 75
    Height = 25
    Caption = '&Add'
    Default = True
    TabOrder = 2
    OnClick = btnAddClick
  end
  object btnAddAll: TButton
    Left = 168
    Top = 296
    Width = 75
    Height = 25
    Caption = 'A&dd All'
    ModalResult = 10
    TabOrder = 3
  end
  object btnSkip: TButton
    Left = 248
    Top = 296
    Width = 75
    Height = 25
    Caption = '&Skip'
    ModalResult = 7
    TabOrder = 4
  end
  object btnSkipAll: TButton
    Left = 328
    Top = 296
    Width = 75
    Height = 25
    Caption = 'Skip A&ll'
    ModalResult = 9
    TabOrder = 5
  end
  object btnCancel: TButton
    Left = 409
    Top = 296
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 6
  end
end
