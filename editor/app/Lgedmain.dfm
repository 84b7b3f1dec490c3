object vdrLXMainForm: TvdrLXMainForm
  Left = 0
  Top = 0
  Caption = 'Lexibench'
  ClientHeight = 480
  ClientWidth = 720
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  Menu = MainMenu
  Position = poDesigned
  OnClose = FormClose
  OnCreate = FormCreate
  OnPaint = FormPaint
  OnResize = FormResize
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object ToolPanel: TPanel
    Left = 0
    Top = 0
    Width = 720
    Height = 28
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object sbOpenProject: TSpeedButton
      Left = 4
      Top = 2
      Width = 96
      Height = 24
      Caption = 'Open Project'
      Flat = True
      OnClick = miOpenProjectClick
    end
    object sbCloseProject: TSpeedButton
      Left = 102
      Top = 2
      Width = 96
      Height = 24
      Caption = 'Close Project'
      Flat = True
      OnClick = miCloseProjectClick
    end
    object sbExit: TSpeedButton
      Left = 200
      Top = 2
      Width = 60
      Height = 24
      Caption = 'Exit'
      Flat = True
      OnClick = ExitProgram
    end
  end
  object FilterPanel: TPanel
    Left = 0
    Top = 28
    Width = 720
    Height = 36
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 1
    object ceFormUnit: TEdit
      Left = 8
      Top = 8
      Width = 240
      Height = 21
      ReadOnly = True
      TabOrder = 0
    end
    object chbShowNative: TCheckBox
      Left = 264
      Top = 10
      Width = 160
      Height = 17
      Caption = 'Show Native Language'
      Checked = True
      State = cbChecked
      TabOrder = 1
      OnClick = chbShowNativeClick
    end
    object gbFilter: TGroupBox
      Left = 432
      Top = 0
      Width = 280
      Height = 34
      Caption = 'Filter'
      TabOrder = 2
      object lblFilterShow: TLabel
        Left = 8
        Top = 15
        Width = 260
        Height = 13
        Caption = ': Both'
      end
    end
  end
  object StatusBar: TStatusBar
    Left = 0
    Top = 461
    Width = 720
    Height = 19
    Panels = <
      item
        Alignment = taRightJustify
        Width = 100
      end
      item
        Width = 300
      end
      item
        Width = 150
      end
      item
        Width = 300
      end>
  end
  object GridPanel: TPanel
    Left = 0
    Top = 62
    Width = 720
    Height = 399
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 2
  end
  object ProgressBar: TProgressBar
    Left = 570
    Top = 463
    Width = 150
    Height = 16
    Anchors = [akRight, akBottom]
    TabOrder = 3
    Visible = False
  end
  object OpenProjectDialog: TOpenDialog
    DefaultExt = 'ntv.lng'
    Filter = 'Native language files|*.ntv.lng'
    Options = [ofHideReadOnly, ofFileMustExist, ofEnableSizing]
    Title = 'Open project'
    Left = 112
    Top = 96
  end
  object MainMenu: TMainMenu
    Left = 16
    Top = 96
    object miFile: TMenuItem
      Caption = '&File'
      object miOpenProject: TMenuItem
        Caption = 'Open &Project...'
        ShortCut = 16463
        OnClick = miOpenProjectClick
      end
      object miReopen: TMenuItem
        Caption = '&Reopen'
        Visible = False
      end
      object miCloseProject: TMenuItem
        Caption = 'Close Pro&ject'
        OnClick = miCloseProjectClick
      end
      object miFileSep1: TMenuItem
        Caption = '-'
      end
      object miExit: TMenuItem
        Caption = 'E&xit'
        OnClick = ExitProgram
      end
    end
    object miEdit: TMenuItem
      Caption = '&Edit'
      object miOptions: TMenuItem
        Caption = '&Options...'
        OnClick = miOptionsClick
      end
    end
    object miHelp: TMenuItem
      Caption = '&Help'
      object miContents: TMenuItem
        Caption = '&Contents'
        ShortCut = 112
        OnClick = miContentsClick
      end
      object miAbout: TMenuItem
        Caption = '&About...'
        OnClick = ShowAbout
      end
    end
  end
  object MemIndexTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = MemIndexTimerTimer
    Left = 48
    Top = 96
  end
  object NewLangTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = NewLangTimerTimer
    Left = 80
    Top = 96
  end
end
