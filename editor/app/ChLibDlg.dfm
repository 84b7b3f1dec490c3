object dlgChooseLib: TdlgChooseLib
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Select Libraries'
  ClientHeight = 260
  ClientWidth = 330
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object gbLibs: TGroupBox
    Left = 8
    Top = 8
    Width = 314
    Height = 208
    Caption = 'Available Libraries'
    TabOrder = 0
    object lbLib: TCheckListBox
      Left = 10
      Top = 20
      Width = 294
      Height = 178
      TabOrder = 0
      OnClickCheck = lbLibClickCheck
    end
  end
  object btnOK: TButton
    Left = 87
    Top = 226
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
    OnClick = btnOKClick
  end
  object btnCancel: TButton
    Left = 167
    Top = 226
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
  object btnHelp: TButton
    Left = 247
    Top = 226
    Width = 75
    Height = 25
    Caption = 'Help'
    TabOrder = 3
    OnClick = btnHelpClick
  end
end
