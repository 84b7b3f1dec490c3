object frmTreeCombo: TfrmTreeCombo
  Left = 0
  Top = 0
  BorderIcons = []
  BorderStyle = bsNone
  ClientHeight = 200
  ClientWidth = 200
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  OnShow = FormShow
  OnHide = FormHide
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object tvCombo: TTreeView
    Left = 0
    Top = 0
    Width = 200
    Height = 200
    Align = alClient
    AutoExpand = True
    HideSelection = False
    ReadOnly = True
    TabOrder = 0
    OnDblClick = tvComboDblClick
  end
end
