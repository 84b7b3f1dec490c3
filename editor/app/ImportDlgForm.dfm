object dlgImport: TdlgImport
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Import from text'
  ClientHeight = 348
  ClientWidth = 441
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object pnlTop: TPanel
    Left = 0
    Top = 0
    Width = 441
    Height = 172
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    object lblFileName: TLabel
      Left = 8
      Top = 8
      Width = 120
      Height = 13
      Caption = 'File name:'
      FocusControl = edFileName
    end
    object edFileName: TEdit
      Left = 8
      Top = 24
      Width = 397
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      ReadOnly = True
      TabOrder = 0
      OnChange = edFileNameChange
      OnDblClick = btnFileNameClick
    end
    object btnFileName: TButton
      Left = 409
      Top = 23
      Width = 24
      Height = 23
      Anchors = [akTop, akRight]
      Caption = '...'
      TabOrder = 1
      OnClick = btnFileNameClick
    end
    object rbSync: TRadioGroup
      Left = 8
      Top = 56
      Width = 185
      Height = 69
      Caption = ' Synchronize by '
      ItemIndex = 0
      Items.Strings = (
        'IDs'
        'Item names')
      TabOrder = 2
    end
    object chbChangeTranslated: TCheckBox
      Left = 208
      Top = 68
      Width = 225
      Height = 17
      Caption = 'Change translated items'
      Checked = True
      State = cbChecked
      TabOrder = 3
    end
    object chbImportUntranslated: TCheckBox
      Left = 208
      Top = 96
      Width = 225
      Height = 17
      Caption = 'Import untranslated items'
      TabOrder = 4
    end
    object btnOk: TButton
      Left = 26
      Top = 138
      Width = 97
      Height = 25
      Caption = 'OK'
      Default = True
      Enabled = False
      TabOrder = 5
      OnClick = btnOkClick
    end
    object btnCancel: TButton
      Left = 129
      Top = 138
      Width = 97
      Height = 25
      Cancel = True
      Caption = 'Cancel'
      ModalResult = 2
      TabOrder = 6
    end
    object btnHelp: TButton
      Left = 232
      Top = 138
      Width = 97
      Height = 25
      Caption = 'Help'
      TabOrder = 7
      OnClick = btnHelpClick
    end
    object btnMore: TButton
      Left = 335
      Top = 138
      Width = 97
      Height = 25
      Caption = 'More  >>'
      TabOrder = 8
      OnClick = btnMoreClick
    end
  end
  object pnlMore: TPanel
    Left = 0
    Top = 172
    Width = 441
    Height = 176
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    Visible = False
    object lblForms: TLabel
      Left = 8
      Top = 8
      Width = 120
      Height = 13
      Caption = 'Forms'
    end
    object lblUnits: TLabel
      Left = 152
      Top = 8
      Width = 120
      Height = 13
      Caption = 'Units'
    end
    object lblExtGroups: TLabel
      Left = 296
      Top = 8
      Width = 120
      Height = 13
      Caption = 'External Groups'
    end
    object clbForms: TCheckListBox
      Left = 8
      Top = 24
      Width = 137
      Height = 109
      TabOrder = 0
      OnClickCheck = clbClickCheck
    end
    object clbUnits: TCheckListBox
      Left = 152
      Top = 24
      Width = 137
      Height = 109
      TabOrder = 1
      OnClickCheck = clbClickCheck
    end
    object clbExtGroups: TCheckListBox
      Left = 296
      Top = 24
      Width = 137
      Height = 109
      TabOrder = 2
      OnClickCheck = clbClickCheck
    end
    object btnFormsAll: TButton
      Left = 8
      Top = 139
      Width = 60
      Height = 25
      Caption = 'All'
      TabOrder = 4
      OnClick = btnAllClick
    end
    object btnFormsNone: TButton
      Left = 72
      Top = 139
      Width = 60
      Height = 25
      Caption = 'None'
      TabOrder = 5
      OnClick = btnNoneClick
    end
    object btnUnitsAll: TButton
      Left = 152
      Top = 139
      Width = 60
      Height = 25
      Caption = 'All'
      TabOrder = 6
      OnClick = btnAllClick
    end
    object btnUnitsNone: TButton
      Left = 216
      Top = 139
      Width = 60
      Height = 25
      Caption = 'None'
      TabOrder = 7
      OnClick = btnNoneClick
    end
    object btnExtGroupsAll: TButton
      Left = 296
      Top = 139
      Width = 60
      Height = 25
      Caption = 'All'
      TabOrder = 8
      OnClick = btnAllClick
    end
    object btnExtGroupsNone: TButton
      Left = 360
      Top = 139
      Width = 60
      Height = 25
      Caption = 'None'
      TabOrder = 9
      OnClick = btnNoneClick
    end
  end
  object OpenDialog: TOpenDialog
    Options = [ofHideReadOnly, ofPathMustExist, ofFileMustExist]
    Title = 'Select file to import from'
  end
end
