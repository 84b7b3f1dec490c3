object LocAboutBox: TLocAboutBox
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'About Idiomatix'
  ClientHeight = 170
  ClientWidth = 320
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
  object ProductLabel: TLabel
    Left = 16
    Top = 16
    Width = 288
    Height = 24
    AutoSize = False
    Caption = 'Idiomatix Wizard'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -19
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object VersionLabel: TLabel
    Left = 16
    Top = 52
    Width = 288
    Height = 13
    AutoSize = False
    Caption = 'Version'
  end
  object CopyrightLabel: TLabel
    Left = 16
    Top = 76
    Width = 288
    Height = 13
    AutoSize = False
    Caption = 'Copyright'
  end
  object OKButton: TButton
    Left = 122
    Top = 124
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
end
