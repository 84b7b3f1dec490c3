object dlgIME: TdlgIME
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Input method'
  ClientHeight = 150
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
  object lblImeName: TLabel
    Left = 8
    Top = 8
    Width = 120
    Height = 13
    Caption = 'Input method'
    FocusControl = cbImeName
  end
  object cbImeName: TComboBox
    Left = 8
    Top = 24
    Width = 344
    Height = 21
    TabOrder = 0
  end
  object lblImeMode: TLabel
    Left = 8
    Top = 56
    Width = 120
    Height = 13
    Caption = 'Mode'
    FocusControl = cbimeMode
  end
  object cbimeMode: TComboBox
    Left = 8
    Top = 72
    Width = 344
    Height = 21
    Style = csDropDownList
    TabOrder = 1
  end
  object btnOK: TButton
    Left = 116
    Top = 114
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object btnCancel: TButton
    Left = 197
    Top = 114
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
  object btnHelp: TButton
    Left = 278
    Top = 114
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 4
    OnClick = btnHelpClick
  end
end
