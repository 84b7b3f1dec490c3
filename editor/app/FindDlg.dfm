object dlgFind: TdlgFind
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Find'
  ClientHeight = 190
  ClientWidth = 420
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsStayOnTop
  Position = poScreenCenter
  OnClose = FormClose
  OnHide = FormHide
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object lblWhat: TLabel
    Left = 8
    Top = 12
    Width = 70
    Height = 13
    Caption = 'Fi&nd what:'
    FocusControl = edWhat
  end
  object edWhat: TEdit
    Left = 88
    Top = 8
    Width = 232
    Height = 21
    TabOrder = 0
    OnChange = edWhatChange
  end
  object lblWith: TLabel
    Left = 8
    Top = 40
    Width = 70
    Height = 13
    Caption = 'Re&place with:'
    FocusControl = edWith
  end
  object edWith: TEdit
    Left = 88
    Top = 36
    Width = 232
    Height = 21
    TabOrder = 1
  end
  object chbWord: TCheckBox
    Left = 8
    Top = 68
    Width = 180
    Height = 17
    Caption = 'Match &whole word only'
    TabOrder = 2
  end
  object chbCell: TCheckBox
    Left = 8
    Top = 90
    Width = 180
    Height = 17
    Caption = 'Match whole c&ell only'
    TabOrder = 3
    OnClick = chbCellClick
  end
  object chbCase: TCheckBox
    Left = 8
    Top = 112
    Width = 180
    Height = 17
    Caption = 'Match &case'
    TabOrder = 4
  end
  object chbCyclic: TCheckBox
    Left = 8
    Top = 134
    Width = 180
    Height = 17
    Caption = 'Search c&yclically'
    Checked = True
    State = cbChecked
    TabOrder = 5
  end
  object gbDirection: TGroupBox
    Left = 196
    Top = 66
    Width = 124
    Height = 64
    Caption = ' Direction '
    TabOrder = 6
    object rbUp: TRadioButton
      Left = 12
      Top = 18
      Width = 100
      Height = 17
      Caption = '&Up'
      TabOrder = 0
      OnClick = rbDirectionClick
    end
    object rbDown: TRadioButton
      Left = 12
      Top = 40
      Width = 100
      Height = 17
      Caption = '&Down'
      Checked = True
      TabOrder = 1
      TabStop = True
      OnClick = rbDirectionClick
    end
  end
  object btnFind: TButton
    Left = 336
    Top = 8
    Width = 75
    Height = 25
    Caption = '&Find'
    Default = True
    TabOrder = 7
    OnClick = btnFindClick
  end
  object btnAll: TButton
    Left = 336
    Top = 38
    Width = 75
    Height = 25
    Caption = 'Replace &All'
    TabOrder = 8
    OnClick = btnAllClick
  end
  object btnCancel: TButton
    Left = 336
    Top = 68
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 9
  end
  object btnHelp: TButton
    Left = 336
    Top = 98
    Width = 75
    Height = 25
    Caption = '&Help'
    TabOrder = 10
    OnClick = btnHelpClick
  end
end
