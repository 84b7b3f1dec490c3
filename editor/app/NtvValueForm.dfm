object frmNativeValue: TfrmNativeValue
  Left = 0
  Top = 0
  BorderStyle = bsSizeToolWin
  Caption = 'Native value'
  ClientHeight = 160
  ClientWidth = 360
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  Position = poDefaultPosOnly
  OnShow = FormShow
  OnHide = FormHide
  OnClose = FormClose
  PixelsPerInch = 96
  TextHeight = 13
  object mmText: TMemo
    Left = 0
    Top = 0
    Width = 360
    Height = 136
    Align = alClient
    ReadOnly = True
    ScrollBars = ssVertical
    TabOrder = 0
  end
  object pnlBottom: TPanel
    Left = 0
    Top = 136
    Width = 360
    Height = 24
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 1
    object chbWordWrap: TCheckBox
      Left = 6
      Top = 4
      Width = 120
      Height = 17
      Caption = 'Word wrap'
      Checked = True
      State = cbChecked
      TabOrder = 0
      OnClick = chbWordWrapClick
    end
  end
end
