object dlgLocPrjSettings: TdlgLocPrjSettings
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Project Settings'
  ClientHeight = 466
  ClientWidth = 560
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object cbLocEnabled: TCheckBox
    Left = 8
    Top = 8
    Width = 300
    Height = 17
    Caption = 'Localization Enabled'
    OnClick = cbLocEnabledClick
  end
  object pnlSettings: TPanel
    Left = 8
    Top = 30
    Width = 544
    Height = 392
    BevelOuter = bvNone
    TabOrder = 1
    object pcSettings: TPageControl
      Left = 0
      Top = 0
      Width = 544
      Height = 392
      ActivePage = tsGeneral
      Align = alClient
      TabOrder = 0
      object tsGeneral: TTabSheet
        Caption = 'General'
        object lblLocVersion: TLabel
          Left = 8
          Top = 12
          Width = 100
          Height = 13
          Caption = 'Version:'
        end
        object edLocVersion: TEdit
          Left = 110
          Top = 8
          Width = 80
          Height = 21
          Color = clBtnFace
          ReadOnly = True
        end
        object lblLangDir: TLabel
          Left = 8
          Top = 40
          Width = 100
          Height = 13
          Caption = 'Language folder:'
        end
        object edLangDir: TEdit
          Left = 110
          Top = 36
          Width = 410
          Height = 21
        end
        object lblLocale: TLabel
          Left = 8
          Top = 68
          Width = 100
          Height = 13
          Caption = 'Base language:'
        end
        object cbLocale: TComboBox
          Left = 110
          Top = 64
          Width = 410
          Height = 21
          Style = csDropDownList
          OnChange = cbLocaleChange
        end
        object lblEngName: TLabel
          Left = 8
          Top = 96
          Width = 100
          Height = 13
          Caption = 'English name:'
        end
        object edEngName: TEdit
          Left = 110
          Top = 92
          Width = 150
          Height = 21
        end
        object lblLocalName: TLabel
          Left = 270
          Top = 96
          Width = 95
          Height = 13
          Caption = 'Localized name:'
        end
        object edLocalName: TEdit
          Left = 370
          Top = 92
          Width = 150
          Height = 21
        end
        object rgEdition: TRadioGroup
          Left = 8
          Top = 122
          Width = 512
          Height = 46
          Caption = 'Edition'
          Columns = 2
          Items.Strings = (
            'Standard'
            'Pro (on the fly)')
          OnClick = rgEditionClick
        end
        object cbAutoRemoveProperties: TCheckBox
          Left = 8
          Top = 174
          Width = 250
          Height = 17
          Caption = 'Remove unused properties'
        end
        object cbAutoRemoveResStrings: TCheckBox
          Left = 8
          Top = 198
          Width = 250
          Height = 17
          Caption = 'Remove unused resource strings'
        end
        object cbAddAPI: TCheckBox
          Left = 8
          Top = 222
          Width = 250
          Height = 17
          Caption = 'Add Idiomatix API'
        end
        object cbCompressLangFiles: TCheckBox
          Left = 8
          Top = 246
          Width = 250
          Height = 17
          Caption = 'Compress language files'
        end
        object cbCreateNTV: TCheckBox
          Left = 270
          Top = 174
          Width = 250
          Height = 17
          Caption = 'Create native resource image (.NTV)'
        end
        object cbRebuildProject: TCheckBox
          Left = 270
          Top = 198
          Width = 250
          Height = 17
          Caption = 'Rebuild project on Refresh'
          ParentShowHint = False
          ShowHint = True
          OnClick = cbRebuildProjectClick
        end
        object cbProcessBiDiMode: TCheckBox
          Left = 270
          Top = 222
          Width = 250
          Height = 17
          Caption = 'Process BiDiMode'
          Enabled = False
        end
        object cbUnicodeProject: TCheckBox
          Left = 270
          Top = 246
          Width = 250
          Height = 17
          Caption = 'Unicode project'
          Enabled = False
        end
        object cbProcessOnlyProject: TCheckBox
          Left = 8
          Top = 272
          Width = 250
          Height = 17
          Caption = 'Process only project units'
          Visible = False
        end
        object cbAutoRefresh: TCheckBox
          Left = 270
          Top = 272
          Width = 250
          Height = 17
          Caption = 'Refresh language files automatically'
          Visible = False
        end
      end
      object tsRules: TTabSheet
        Caption = 'Processing Rules'
        object lblPropRules: TLabel
          Left = 8
          Top = 8
          Width = 100
          Height = 13
          Caption = 'Property rules:'
        end
        object memPropRules: TMemo
          Left = 8
          Top = 24
          Width = 256
          Height = 150
          ScrollBars = ssBoth
          WordWrap = False
        end
        object lblSubstProps: TLabel
          Left = 272
          Top = 8
          Width = 150
          Height = 13
          Caption = 'Substitute properties:'
        end
        object memSubstProps: TMemo
          Left = 272
          Top = 24
          Width = 256
          Height = 150
          ScrollBars = ssBoth
          WordWrap = False
        end
        object lblExcludedForms: TLabel
          Left = 8
          Top = 184
          Width = 100
          Height = 13
          Caption = 'Excluded forms:'
        end
        object memExcludedForms: TMemo
          Left = 8
          Top = 200
          Width = 480
          Height = 140
          ScrollBars = ssBoth
          WordWrap = False
        end
        object btnSelectForms: TButton
          Left = 496
          Top = 200
          Width = 32
          Height = 25
          Caption = '...'
          Hint = 'Select forms to exclude'
          OnClick = btnSelectFormsClick
        end
      end
      object tsResStrings: TTabSheet
        Caption = 'Resource Strings'
        object lblResUnitFileName: TLabel
          Left = 8
          Top = 12
          Width = 135
          Height = 13
          Caption = 'Resource unit file name:'
        end
        object edResUnitFileName: TEdit
          Left = 150
          Top = 8
          Width = 140
          Height = 21
        end
        object lblRSPrefix: TLabel
          Left = 8
          Top = 40
          Width = 100
          Height = 13
          Caption = 'Name prefix:'
        end
        object edRSPrefix: TEdit
          Left = 150
          Top = 36
          Width = 80
          Height = 21
        end
        object lblMaxConstLen: TLabel
          Left = 8
          Top = 68
          Width = 135
          Height = 13
          Caption = 'Max constant length:'
        end
        object edMaxConstLen: TEdit
          Left = 150
          Top = 64
          Width = 80
          Height = 21
        end
        object lblTransliterationMode: TLabel
          Left = 8
          Top = 96
          Width = 100
          Height = 13
          Caption = 'Transliteration:'
        end
        object cbTransliterationMode: TComboBox
          Left = 150
          Top = 92
          Width = 140
          Height = 21
          Style = csDropDownList
          Items.Strings = (
            'Western'
            'Cyrillic')
        end
        object cbMergeRSDuplicates: TCheckBox
          Left = 8
          Top = 122
          Width = 250
          Height = 17
          Caption = 'Merge duplicated strings'
        end
        object rgDRCConstProcessing: TRadioGroup
          Left = 300
          Top = 8
          Width = 228
          Height = 64
          Caption = 'Constant names in the map file'
          Items.Strings = (
            'From begining'
            'From end')
        end
        object lblExcludeRules: TLabel
          Left = 8
          Top = 150
          Width = 100
          Height = 13
          Caption = 'Exclusion rules:'
        end
        object memExcludeRules: TMemo
          Left = 8
          Top = 166
          Width = 256
          Height = 174
          ScrollBars = ssBoth
          WordWrap = False
        end
        object lblExcludedUnits: TLabel
          Left = 272
          Top = 150
          Width = 100
          Height = 13
          Caption = 'Excluded units:'
        end
        object memExcludedUnits: TMemo
          Left = 272
          Top = 166
          Width = 216
          Height = 174
          ScrollBars = ssBoth
          WordWrap = False
        end
        object btnSelectUnits: TButton
          Left = 496
          Top = 166
          Width = 32
          Height = 25
          Caption = '...'
          Hint = 'Select units to exclude'
          OnClick = btnSelectUnitsClick
        end
      end
      object tsAddUnits: TTabSheet
        Caption = 'Additional Units'
        object lvAddUnits: TListBox
          Left = 8
          Top = 8
          Width = 430
          Height = 332
        end
        object btnAddUnits: TButton
          Left = 446
          Top = 8
          Width = 82
          Height = 25
          Caption = 'Add ..'
          OnClick = btnAddUnitsClick
        end
        object btnDeleteUnits: TButton
          Left = 446
          Top = 40
          Width = 82
          Height = 25
          Caption = 'Delete'
          OnClick = btnDeleteUnitsClick
        end
      end
      object tsOther: TTabSheet
        Caption = 'Other Options'
        object cbLinkLangs: TCheckBox
          Left = 8
          Top = 8
          Width = 300
          Height = 17
          Caption = 'Link languages into EXE'
          OnClick = cbLinkLangsClick
        end
        object clbLinkedLanguages: TCheckListBox
          Left = 24
          Top = 30
          Width = 300
          Height = 130
          OnClickCheck = clbLinkedLanguagesClickCheck
        end
        object cbNoMapFile: TCheckBox
          Left = 8
          Top = 170
          Width = 300
          Height = 17
          Caption = 'Do not use the map file (.drc)'
        end
        object cbIgnoreAsync: TCheckBox
          Left = 330
          Top = 170
          Width = 190
          Height = 17
          Caption = 'Ignore asynchronous map file'
          Visible = False
        end
        object cbDumpDRC: TCheckBox
          Left = 330
          Top = 194
          Width = 190
          Height = 17
          Caption = 'Dump map file'
          Visible = False
        end
        object cbProcessFRComponents: TCheckBox
          Left = 8
          Top = 200
          Width = 300
          Height = 17
          Caption = 'Process FastReport components'
        end
        object cbProcessFRFiles: TCheckBox
          Left = 8
          Top = 224
          Width = 300
          Height = 17
          Caption = 'Process FastReport files'
          OnClick = cbProcessFRFilesClick
        end
        object lblFrfPath: TLabel
          Left = 24
          Top = 252
          Width = 30
          Height = 13
          Caption = 'Path:'
        end
        object edFrfPath: TEdit
          Left = 60
          Top = 248
          Width = 460
          Height = 21
        end
        object cbProcessRtm: TCheckBox
          Left = 8
          Top = 280
          Width = 300
          Height = 17
          Caption = 'Process Report Builder files (.rtm)'
          OnClick = cbProcessRtmClick
        end
        object lblRtmPath: TLabel
          Left = 24
          Top = 308
          Width = 30
          Height = 13
          Caption = 'Path:'
        end
        object edRtmPath: TEdit
          Left = 60
          Top = 304
          Width = 460
          Height = 21
        end
      end
    end
  end
  object cbRefreshOnSave: TCheckBox
    Left = 8
    Top = 436
    Width = 170
    Height = 17
    Caption = 'Refresh after save'
    Checked = True
    State = cbChecked
  end
  object btnDefaults: TButton
    Left = 200
    Top = 432
    Width = 80
    Height = 25
    Caption = 'Defaults'
    OnClick = btnDefaultsClick
  end
  object btnOK: TButton
    Left = 300
    Top = 432
    Width = 80
    Height = 25
    Caption = 'OK'
    Default = True
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 388
    Top = 432
    Width = 80
    Height = 25
    Caption = 'Cancel'
    Cancel = True
    ModalResult = 2
  end
  object btnHelp: TButton
    Left = 476
    Top = 432
    Width = 76
    Height = 25
    Caption = 'Help'
    OnClick = btnHelpClick
  end
end
