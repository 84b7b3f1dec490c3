object AboutBox: TAboutBox
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'About'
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
  object lblProduct: TLabel
    Left = 16
    Top = 16
    Width = 288
    Height = 24
    Caption = 'Lexibench'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -19
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsBold]
    ParentFont = False
  end
  object lblVersion: TLabel
    Left = 16
    Top = 52
    Width = 288
    Height = 13
    Caption = 'Version'
  end
  object lblCopyright: TLabel
    Left = 16
    Top = 74
    Width = 288
    Height = 13
    Caption = 'Copyright'
  end
  object lblHomePage: TLabel
    Left = 16
    Top = 96
    Width = 288
    Height = 13
    Caption = 'Home page'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlue
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    ParentFont = False
    OnClick = lblHomePageClick
  end
  object btnOK: TButton
    Left = 122
    Top = 130
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 0
  end
end
