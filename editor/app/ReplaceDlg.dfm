object dlgReplace: TdlgReplace
  Left = 0
  Top = 0
  BorderStyle = bsToolWindow
  Caption = 'Replace'
  ClientHeight = 40
  ClientWidth = 412
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object btnFindNext: TButton
    Left = 8
    Top = 8
    Width = 75
    Height = 25
    Caption = '&Find Next'
    TabOrder = 0
    OnClick = btnFindNextClick
  end
  object btnFindPrev: TButton
    Left = 88
    Top = 8
    Width = 75
    Height = 25
    Caption = 'Find &Prev'
    TabOrder = 1
    OnClick = btnFindPrevClick
  end
  object btnReplace: TButton
    Left = 168
    Top = 8
    Width = 75
    Height = 25
    Caption = '&Replace'
    Default = True
    TabOrder = 2
    OnClick = btnReplaceClick
  end
  object btnAll: TButton
    Left = 248
    Top = 8
    Width = 75
    Height = 25
    Caption = 'Replace &All'
    ModalResult = 8
    TabOrder = 3
  end
  object btnCancel: TButton
    Left = 329
    Top = 8
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 4
  end
end
