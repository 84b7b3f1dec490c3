object dlgCellEdit: TdlgCellEdit
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  Caption = 'Multiline cell editor'
  ClientHeight = 300
  ClientWidth = 420
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  OnShow = FormShow
  OnHide = FormHide
  PixelsPerInch = 96
  TextHeight = 13
  object pnlNative: TPanel
    Left = 0
    Top = 0
    Width = 420
    Height = 110
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 1
    object lblNative: TLabel
      Left = 4
      Top = 4
      Width = 200
      Height = 13
      Caption = 'Native value'
    end
    object mmNative: TMemo
      Left = 4
      Top = 20
      Width = 412
      Height = 86
      Anchors = [akLeft, akTop, akRight, akBottom]
      ParentColor = True
      ReadOnly = True
      ScrollBars = ssBoth
      TabOrder = 0
    end
  end
  object Splitter: TSplitter
    Left = 0
    Top = 110
    Width = 420
    Height = 4
    Align = alTop
  end
  object pnlCurrent: TPanel
    Left = 0
    Top = 114
    Width = 420
    Height = 150
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 0
    object lblCurrent: TLabel
      Left = 4
      Top = 4
      Width = 200
      Height = 13
      Caption = 'Current value'
    end
    object pnlMemo: TPanel
      Left = 4
      Top = 20
      Width = 412
      Height = 126
      Anchors = [akLeft, akTop, akRight, akBottom]
      BevelOuter = bvNone
      TabOrder = 0
    end
  end
  object pnlButtons: TPanel
    Left = 0
    Top = 264
    Width = 420
    Height = 36
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 2
    object btnOK: TButton
      Left = 256
      Top = 6
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Caption = 'OK'
      ModalResult = 1
      TabOrder = 0
    end
    object btnCancel: TButton
      Left = 338
      Top = 6
      Width = 75
      Height = 25
      Anchors = [akTop, akRight]
      Cancel = True
      Caption = 'Cancel'
      ModalResult = 2
      TabOrder = 1
    end
  end
end
