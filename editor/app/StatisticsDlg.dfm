object dlgStatistics: TdlgStatistics
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Language Statistics'
  ClientHeight = 300
  ClientWidth = 440
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblLanguageLabel: TLabel
    Left = 8
    Top = 10
    Width = 52
    Height = 13
    Caption = 'Language:'
  end
  object lblLanguage: TLabel
    Left = 72
    Top = 10
    Width = 300
    Height = 13
    Caption = 'lblLanguage'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object pcTabs: TPageControl
    Left = 8
    Top = 32
    Width = 424
    Height = 24
    TabOrder = 0
    OnChange = pcTabsChange
    object tsTotal: TTabSheet
      Caption = 'Total'
    end
    object tsProperties: TTabSheet
      Caption = 'Properties'
    end
    object tsConstants: TTabSheet
      Caption = 'Constant'
    end
    object tsExternal: TTabSheet
      Caption = 'External items'
    end
  end
  object lblCountLabel: TLabel
    Left = 16
    Top = 76
    Width = 60
    Height = 13
    Caption = 'Items count:'
  end
  object lblCount: TLabel
    Left = 104
    Top = 76
    Width = 80
    Height = 13
    Caption = '0'
  end
  object lblTranslatedLabel: TLabel
    Left = 16
    Top = 100
    Width = 60
    Height = 13
    Caption = 'Translated:'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object lblTranslated: TLabel
    Left = 104
    Top = 100
    Width = 80
    Height = 13
    Caption = '0'
  end
  object lblUntranslatedLabel: TLabel
    Left = 16
    Top = 124
    Width = 70
    Height = 13
    Caption = 'Untranslated:'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clRed
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object lblUntranslated: TLabel
    Left = 104
    Top = 124
    Width = 80
    Height = 13
    Caption = '0'
  end
  object lblUntranslatableLabel: TLabel
    Left = 16
    Top = 148
    Width = 80
    Height = 13
    Caption = 'Untranslatable:'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = []
    ParentFont = False
  end
  object lblUntranslatable: TLabel
    Left = 104
    Top = 148
    Width = 80
    Height = 13
    Caption = '0'
  end
  object chPie: TDrawGrid
    Left = 212
    Top = 64
    Width = 220
    Height = 200
    TabStop = False
    TabOrder = 1
    OnDrawCell = chPieDrawCell
  end
  object btnOK: TButton
    Left = 357
    Top = 268
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
end
