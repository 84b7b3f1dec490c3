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
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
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
    Top = 0
    Width = 720
    Height = 461
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 0
  end
  object MainMenu: TMainMenu
    Left = 16
    Top = 64
    object miFile: TMenuItem
      Caption = '&File'
      object miExit: TMenuItem
        Caption = 'E&xit'
        OnClick = ExitProgram
      end
    end
  end
  object MemIndexTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = MemIndexTimerTimer
    Left = 48
    Top = 64
  end
  object NewLangTimer: TTimer
    Enabled = False
    Interval = 500
    OnTimer = NewLangTimerTimer
    Left = 80
    Top = 64
  end
end
