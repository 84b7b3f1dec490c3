object dlgTAPIProblems: TdlgTAPIProblems
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  Caption = 'Translate API issues'
  ClientHeight = 280
  ClientWidth = 460
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  OnHide = FormHide
  PixelsPerInch = 96
  TextHeight = 13
  object mmErrors: TMemo
    Left = 0
    Top = 0
    Width = 460
    Height = 244
    Align = alClient
    ReadOnly = True
    ScrollBars = ssBoth
    TabOrder = 0
  end
  object pnlButtons: TPanel
    Left = 0
    Top = 244
    Width = 460
    Height = 36
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object btnCopy: TButton
      Left = 6
      Top = 6
      Width = 150
      Height = 25
      Caption = 'Copy text to clipboard'
      TabOrder = 0
      OnClick = btnCopyClick
    end
    object btnOK: TButton
      Left = 378
      Top = 6
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 1
    end
  end
end
