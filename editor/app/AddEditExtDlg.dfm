object frmAddEditExternal: TfrmAddEditExternal
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Add external item'
  ClientHeight = 232
  ClientWidth = 400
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
  object lblGroup: TLabel
    Left = 8
    Top = 8
    Width = 60
    Height = 13
    Caption = 'Group name'
  end
  object lblItem: TLabel
    Left = 8
    Top = 54
    Width = 50
    Height = 13
    Caption = 'Item name'
  end
  object lblValue: TLabel
    Left = 8
    Top = 100
    Width = 60
    Height = 13
    Caption = 'Native value'
  end
  object cbGroup: TComboBox
    Left = 8
    Top = 24
    Width = 384
    Height = 21
    TabOrder = 0
    OnChange = EditChange
  end
  object edItem: TEdit
    Left = 8
    Top = 70
    Width = 384
    Height = 21
    TabOrder = 1
    OnChange = EditChange
  end
  object mmValue: TMemo
    Left = 8
    Top = 116
    Width = 384
    Height = 72
    ScrollBars = ssVertical
    TabOrder = 2
    OnKeyPress = mmValueKeyPress
  end
  object btnOK: TButton
    Left = 236
    Top = 198
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    TabOrder = 3
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 317
    Top = 198
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    TabOrder = 4
    OnClick = btnCancelClick
  end
end
