object dlgRepRefreshLang: TdlgRepRefreshLang
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Refresh Repository by language'
  ClientHeight = 168
  ClientWidth = 360
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblNative: TLabel
    Left = 8
    Top = 8
    Width = 344
    Height = 13
    Caption = 'Select the locale that should be used for searching'
    FocusControl = cbNative
  end
  object cbNative: TComboBox
    Left = 8
    Top = 24
    Width = 344
    Height = 21
    Style = csDropDownList
    TabOrder = 0
  end
  object lblCurrent: TLabel
    Left = 8
    Top = 56
    Width = 344
    Height = 13
    Caption = 'Select the locale to refresh by the language'
    FocusControl = cbCurrent
  end
  object cbCurrent: TComboBox
    Left = 8
    Top = 72
    Width = 344
    Height = 21
    Style = csDropDownList
    TabOrder = 1
  end
  object chbDontAsk: TCheckBox
    Left = 8
    Top = 104
    Width = 344
    Height = 17
    Caption = 'Don'#39't ask me next time'
    TabOrder = 2
  end
  object btnOK: TButton
    Left = 196
    Top = 134
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 3
  end
  object btnCancel: TButton
    Left = 277
    Top = 134
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 4
  end
end
