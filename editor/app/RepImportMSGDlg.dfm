object dlgRepImportMSGlossary: TdlgRepImportMSGlossary
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Repository Import MS Glossary File'
  ClientHeight = 172
  ClientWidth = 400
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  OnClose = FormClose
  object lblGlossaryFile: TLabel
    Left = 8
    Top = 8
    Width = 384
    Height = 13
    Caption = 'Glossary file'
    FocusControl = edGlossaryFile
  end
  object edGlossaryFile: TEdit
    Left = 8
    Top = 24
    Width = 356
    Height = 21
    TabOrder = 0
    OnChange = edGlossaryFileChange
    OnDblClick = btnFileNameClick
  end
  object btnFileName: TButton
    Left = 368
    Top = 23
    Width = 24
    Height = 23
    Caption = '...'
    TabOrder = 1
    OnClick = btnFileNameClick
  end
  object lblLanguage1: TLabel
    Left = 8
    Top = 56
    Width = 188
    Height = 13
    Caption = 'Language 1'
    FocusControl = cbLanguage1
  end
  object cbLanguage1: TComboBox
    Left = 8
    Top = 72
    Width = 188
    Height = 21
    Style = csDropDownList
    Sorted = True
    TabOrder = 2
  end
  object lblLanguage2: TLabel
    Left = 204
    Top = 56
    Width = 188
    Height = 13
    Caption = 'Language 2'
    FocusControl = cbLanguage2
  end
  object cbLanguage2: TComboBox
    Left = 204
    Top = 72
    Width = 188
    Height = 21
    Style = csDropDownList
    Sorted = True
    TabOrder = 3
    OnChange = cbLanguage2Change
  end
  object btnOK: TButton
    Left = 155
    Top = 138
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    Enabled = False
    ModalResult = 1
    TabOrder = 4
  end
  object btnCancel: TButton
    Left = 236
    Top = 138
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
  object btnHelp: TButton
    Left = 317
    Top = 138
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 6
    OnClick = btnHelpClick
  end
  object OpenDialog: TOpenDialog
    Filter = 'CSV files|*.csv|All files (*.*)|*.*'
    Title = 'Select file to import from'
    Left = 16
    Top = 120
  end
end
