object dlgOptions: TdlgOptions
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Options'
  ClientHeight = 372
  ClientWidth = 448
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  PixelsPerInch = 96
  TextHeight = 13
  object pcOptions: TPageControl
    Left = 8
    Top = 8
    Width = 432
    Height = 320
    TabOrder = 0
    object tsGeneral: TTabSheet
      Caption = 'General'
      object chbAutoTranslate: TCheckBox
        Left = 16
        Top = 12
        Width = 360
        Height = 17
        Caption = 'Try to translate automatically'
        TabOrder = 0
        OnClick = chbAutoTranslateClick
      end
      object chbUseReplaceTb: TCheckBox
        Left = 32
        Top = 34
        Width = 344
        Height = 17
        Caption = 'Use ''Replace'' toolbar'
        TabOrder = 0
      end
      object chbCellEditDlg: TCheckBox
        Left = 16
        Top = 56
        Width = 360
        Height = 17
        Caption = 'Use Multiline Cell Edit Dialog'
        TabOrder = 0
      end
      object chbShowUntranslatable: TCheckBox
        Left = 16
        Top = 78
        Width = 360
        Height = 17
        Caption = 'Show Untranslatable items'
        TabOrder = 0
      end
      object chbMoveCursor: TCheckBox
        Left = 16
        Top = 100
        Width = 360
        Height = 17
        Caption = 'Move down automatically'
        TabOrder = 0
      end
      object chbRefreshOnClose: TCheckBox
        Left = 16
        Top = 122
        Width = 360
        Height = 17
        Caption = 'Refresh project on close'
        TabOrder = 0
      end
      object chbFullNameCompare: TCheckBox
        Left = 16
        Top = 144
        Width = 360
        Height = 17
        Caption = 'Compare properties by full name'
        TabOrder = 0
      end
      object chbRTL4ME: TCheckBox
        Left = 16
        Top = 166
        Width = 360
        Height = 17
        Caption = 'RightToLeft for Middle East'
        TabOrder = 0
      end
      object gbGridFont: TGroupBox
        Left = 16
        Top = 192
        Width = 400
        Height = 76
        Caption = ' Grid Font '
        TabOrder = 0
        object lblGridFont: TLabel
          Left = 12
          Top = 18
          Width = 270
          Height = 52
          Caption = 'Font'
        end
        object btnChangeFont: TButton
          Left = 300
          Top = 20
          Width = 90
          Height = 25
          Caption = 'Change...'
          TabOrder = 0
          OnClick = btnChangeFontClick
        end
      end
    end
    object tsRepository: TTabSheet
      Caption = 'Repository'
      object lblRepPath: TLabel
        Left = 16
        Top = 12
        Width = 360
        Height = 13
        Caption = 'Repository path'
      end
      object edRepPath: TEdit
        Left = 16
        Top = 30
        Width = 310
        Height = 21
        TabOrder = 0
      end
      object btnBrowseRep: TButton
        Left = 332
        Top = 28
        Width = 30
        Height = 25
        Caption = '...'
        TabOrder = 0
        OnClick = btnBrowseRepClick
      end
      object gbTranslate: TGroupBox
        Left = 16
        Top = 60
        Width = 200
        Height = 64
        Caption = ' Translate '
        TabOrder = 0
        object rbTranslateAll: TRadioButton
          Left = 12
          Top = 18
          Width = 180
          Height = 17
          Caption = 'All strings'
          TabOrder = 0
        end
        object rbTranslateUntranslated: TRadioButton
          Left = 12
          Top = 38
          Width = 180
          Height = 17
          Caption = 'Strings marked as untranslated'
          TabOrder = 0
        end
      end
      object gbAddExisting: TGroupBox
        Left = 224
        Top = 60
        Width = 192
        Height = 84
        Caption = ' Adding an existing string '
        TabOrder = 0
        object rbAppend: TRadioButton
          Left = 12
          Top = 18
          Width = 170
          Height = 17
          Caption = 'Append to Repository'
          TabOrder = 0
        end
        object rbSkip: TRadioButton
          Left = 12
          Top = 38
          Width = 170
          Height = 17
          Caption = 'Skip'
          TabOrder = 0
        end
        object rbAsk: TRadioButton
          Left = 12
          Top = 58
          Width = 170
          Height = 17
          Caption = 'Ask user'
          TabOrder = 0
        end
      end
      object chbRepAskTranslating: TCheckBox
        Left = 16
        Top = 152
        Width = 360
        Height = 17
        Caption = 'Ask user translating the cell'
        TabOrder = 0
      end
      object chbRepAddTheSame: TCheckBox
        Left = 16
        Top = 174
        Width = 360
        Height = 17
        Caption = 'Add strings the same as native'
        TabOrder = 0
      end
      object chbRepSmart: TCheckBox
        Left = 16
        Top = 196
        Width = 360
        Height = 17
        Caption = 'Smart Repository'
        TabOrder = 0
      end
      object chbRepIndicate: TCheckBox
        Left = 16
        Top = 218
        Width = 360
        Height = 17
        Caption = 'Indicate availability'
        TabOrder = 0
      end
      object chbRepAutoTranslate: TCheckBox
        Left = 16
        Top = 240
        Width = 400
        Height = 17
        Caption = 'Automatically translate the language being created'
        TabOrder = 0
      end
      object chbRepAutoRefresh: TCheckBox
        Left = 16
        Top = 262
        Width = 400
        Height = 17
        Caption = 'Automatically refresh repository after the cell has been translated'
        TabOrder = 0
      end
    end
    object tsColors: TTabSheet
      Caption = 'Colors'
      object lblActiveRowColor: TLabel
        Left = 16
        Top = 16
        Width = 200
        Height = 13
        Caption = 'Active Row color'
      end
      object pnlActiveRowColor: TPanel
        Left = 230
        Top = 12
        Width = 60
        Height = 21
        BevelOuter = bvLowered
        ParentColor = False
        TabOrder = 0
        OnClick = ColorPanelClick
      end
      object lblUntranslatableColor: TLabel
        Left = 16
        Top = 44
        Width = 200
        Height = 13
        Caption = 'Untranslatable items color'
      end
      object pnlUntranslatableColor: TPanel
        Left = 230
        Top = 40
        Width = 60
        Height = 21
        BevelOuter = bvLowered
        ParentColor = False
        TabOrder = 0
        OnClick = ColorPanelClick
      end
      object lblVerifiedColor: TLabel
        Left = 16
        Top = 72
        Width = 200
        Height = 13
        Caption = 'Verified items color'
      end
      object pnlVerifiedColor: TPanel
        Left = 230
        Top = 68
        Width = 60
        Height = 21
        BevelOuter = bvLowered
        ParentColor = False
        TabOrder = 0
        OnClick = ColorPanelClick
      end
      object lblHiddenColor: TLabel
        Left = 16
        Top = 100
        Width = 200
        Height = 13
        Caption = 'Hidden items color'
        Visible = False
      end
      object pnlHiddenColor: TPanel
        Left = 230
        Top = 96
        Width = 60
        Height = 21
        BevelOuter = bvLowered
        ParentColor = False
        TabOrder = 0
        Visible = False
        OnClick = ColorPanelClick
      end
      object btnDefaultColors: TButton
        Left = 16
        Top = 104
        Width = 110
        Height = 25
        Caption = 'Default Colors'
        TabOrder = 0
        OnClick = btnDefaultColorsClick
      end
    end
    object tsLibraries: TTabSheet
      Caption = 'Libraries'
      object lblLibraryPaths: TLabel
        Left = 16
        Top = 12
        Width = 360
        Height = 13
        Caption = 'Library Paths'
      end
      object mmLibraryPaths: TMemo
        Left = 16
        Top = 30
        Width = 400
        Height = 200
        TabOrder = 0
      end
    end
    object tsLanguage: TTabSheet
      Caption = 'Language'
      object lblInterfaceLanguage: TLabel
        Left = 16
        Top = 12
        Width = 360
        Height = 13
        Caption = 'Select interface language'
      end
      object cbInterfaceLanguage: TComboBox
        Left = 16
        Top = 30
        Width = 240
        Height = 21
        Style = csDropDownList
        TabOrder = 0
      end
    end
    object tsTranslationAPI: TTabSheet
      Caption = 'Translation API'
      object lblGoogleKey: TLabel
        Left = 16
        Top = 12
        Width = 360
        Height = 13
        Caption = 'Set Google API Key'
      end
      object edGoogleKey: TEdit
        Left = 16
        Top = 30
        Width = 400
        Height = 21
        PasswordChar = '*'
        TabOrder = 0
      end
      object lblDeeplKey: TLabel
        Left = 16
        Top = 62
        Width = 360
        Height = 13
        Caption = 'Set DeepL API Key'
      end
      object edDeeplKey: TEdit
        Left = 16
        Top = 80
        Width = 400
        Height = 21
        PasswordChar = '*'
        TabOrder = 0
      end
      object chbDeeplPro: TCheckBox
        Left = 16
        Top = 112
        Width = 360
        Height = 17
        Caption = 'I use PRO version of DeepL'
        TabOrder = 0
      end
    end
  end
  object btnOK: TButton
    Left = 272
    Top = 338
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 364
    Top = 338
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
