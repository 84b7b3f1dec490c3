object RepositoryForm: TRepositoryForm
  Left = 0
  Top = 0
  Caption = 'Language Repository'
  ClientHeight = 420
  ClientWidth = 640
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
  object psLangVisibility: TPageScroller
    Left = 0
    Top = 0
    Width = 640
    Height = 28
    Align = alTop
    Control = pnlLangVisibility
    TabOrder = 0
    object pnlLangVisibility: TPanel
      Left = 0
      Top = 0
      Width = 400
      Height = 26
      BevelOuter = bvNone
      TabOrder = 0
    end
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 401
    Width = 640
    Height = 19
    Panels = <
      item
        Width = 120
      end
      item
        Width = 300
      end>
  end
  object pmRep: TPopupMenu
    Left = 24
    Top = 64
    object miSelectAll: TMenuItem
      Action = actSelectAll
      Caption = 'Select &All'
      ShortCut = 16449
    end
    object miSep1: TMenuItem
      Caption = '-'
    end
    object miAddRecord: TMenuItem
      Action = actAddRecord
      Caption = 'Add record'
      ShortCut = 16462
    end
    object miDeleteRecords: TMenuItem
      Action = actDeleteRecords
      Caption = 'Delete record(s)'
      ShortCut = 16452
    end
    object miSep2: TMenuItem
      Caption = '-'
    end
    object miAddLanguage: TMenuItem
      Action = actAddLanguage
      Caption = 'Add Language'
    end
    object miDeleteLanguages: TMenuItem
      Action = actDeleteLanguages
      Caption = 'Delete Language(s)'
    end
    object miProperties: TMenuItem
      Action = actProperties
      Caption = 'Properties...'
    end
  end
  object ActionList: TActionList
    Left = 56
    Top = 64
    object actSelectAll: TAction
      Caption = 'Select &All'
      ShortCut = 16449
      OnExecute = actSelectAllExecute
    end
    object actAddRecord: TAction
      Caption = 'Add record'
      ShortCut = 16462
      OnExecute = actAddRecordExecute
    end
    object actDeleteRecords: TAction
      Caption = 'Delete record(s)'
      ShortCut = 16452
      OnExecute = actDeleteRecordsExecute
    end
    object actAddLanguage: TAction
      Caption = 'Add Language'
      OnExecute = actAddLanguageExecute
    end
    object actDeleteLanguages: TAction
      Caption = 'Delete Language(s)'
      OnExecute = actDeleteLanguagesExecute
    end
    object actProperties: TAction
      Caption = 'Properties...'
      OnExecute = actPropertiesExecute
    end
  end
end
