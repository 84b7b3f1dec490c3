object dlgExport: TdlgExport
  Left = 0
  Top = 0
  BorderStyle = bsSizeable
  Caption = 'Export to text'
  ClientHeight = 415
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
    Height = 253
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
    object rbDelimiter: TRadioGroup
      Left = 8
      Top = 56
      Width = 137
      Height = 97
      Caption = ' Delimiter '
      ItemIndex = 0
      Items.Strings = (
        'Comma'
        'TAB')
      TabOrder = 2
    end
    object gbInclude: TGroupBox
      Left = 152
      Top = 56
      Width = 137
      Height = 97
      Caption = ' Include '
      TabOrder = 3
      object chbIncludeId: TCheckBox
        Left = 12
        Top = 20
        Width = 117
        Height = 17
        Caption = 'IDs'
        Checked = True
        State = cbChecked
        TabOrder = 0
        OnClick = chbIncludeClick
      end
      object chbIncludeStrId: TCheckBox
        Left = 12
        Top = 44
        Width = 117
        Height = 17
        Caption = 'String IDs'
        TabOrder = 1
        OnClick = chbIncludeClick
      end
      object chbIncludeNames: TCheckBox
        Left = 12
        Top = 68
        Width = 117
        Height = 17
        Caption = 'Item names'
        Checked = True
        State = cbChecked
        TabOrder = 2
        OnClick = chbIncludeClick
      end
    end
    object rbExport: TRadioGroup
      Left = 296
      Top = 56
      Width = 137
      Height = 97
      Caption = ' Export '
      ItemIndex = 2
      Items.Strings = (
        'Translated'
        'Untranslated'
        'Both')
      TabOrder = 4
    end
    object chbUntranslatable: TCheckBox
      Left = 8
      Top = 168
      Width = 281
      Height = 17
      Caption = 'Export untranslatable items'
      Checked = True
      State = cbChecked
      TabOrder = 5
    end
    object btnOk: TButton
      Left = 26
      Top = 216
      Width = 97
      Height = 25
      Caption = 'OK'
      Default = True
      Enabled = False
      TabOrder = 6
      OnClick = btnOkClick
    end
    object btnCancel: TButton
      Left = 129
      Top = 216
      Width = 97
      Height = 25
      Cancel = True
      Caption = 'Cancel'
      ModalResult = 2
      TabOrder = 7
    end
    object btnHelp: TButton
      Left = 232
      Top = 216
      Width = 97
      Height = 25
      Caption = 'Help'
      TabOrder = 8
      OnClick = btnHelpClick
    end
    object btnMore: TButton
      Left = 335
      Top = 216
      Width = 97
      Height = 25
      Caption = 'More  >>'
      TabOrder = 9
      OnClick = btnMoreClick
    end
  end
  object pnlMore: TPanel
    Left = 0
    Top = 253
    Width = 441
    Height = 162
    Align = alClient
    BevelOuter = bvNone
    TabOrder = 1
    Visible = False
    object lblSaveAs: TLabel
      Left = 8
      Top = 8
      Width = 52
      Height = 13
      Caption = 'Save as:'
    end
    object cmbSaveAs: TComboBox
      Left = 64
      Top = 4
      Width = 145
      Height = 21
      Style = csDropDownList
      ItemIndex = 2
      Items.Strings = (
        'ANSI'
        'Unicode'
        'UTF-8')
      TabOrder = 0
    end
    object lblForms: TLabel
      Left = 8
      Top = 32
      Width = 120
      Height = 13
      Caption = 'Forms'
    end
    object lblUnits: TLabel
      Left = 152
      Top = 32
      Width = 120
      Height = 13
      Caption = 'Units'
    end
    object lblExtGroups: TLabel
      Left = 296
      Top = 32
      Width = 120
      Height = 13
      Caption = 'External Groups'
    end
    object clbForms: TCheckListBox
      Left = 8
      Top = 48
      Width = 137
      Height = 77
      TabOrder = 1
    end
    object clbUnits: TCheckListBox
      Left = 152
      Top = 48
      Width = 137
      Height = 77
      TabOrder = 2
    end
    object clbExtGroups: TCheckListBox
      Left = 296
      Top = 48
      Width = 137
      Height = 77
      TabOrder = 3
    end
    object btnFormsAll: TButton
      Left = 8
      Top = 131
      Width = 60
      Height = 25
      Caption = 'All'
      TabOrder = 4
      OnClick = btnAllClick
    end
    object btnFormsNone: TButton
      Left = 72
      Top = 131
      Width = 60
      Height = 25
      Caption = 'None'
      TabOrder = 5
      OnClick = btnNoneClick
    end
    object btnUnitsAll: TButton
      Left = 152
      Top = 131
      Width = 60
      Height = 25
      Caption = 'All'
      TabOrder = 6
      OnClick = btnAllClick
    end
    object btnUnitsNone: TButton
      Left = 216
      Top = 131
      Width = 60
      Height = 25
      Caption = 'None'
      TabOrder = 7
      OnClick = btnNoneClick
    end
    object btnExtGroupsAll: TButton
      Left = 296
      Top = 131
      Width = 60
      Height = 25
      Caption = 'All'
      TabOrder = 8
      OnClick = btnAllClick
    end
    object btnExtGroupsNone: TButton
      Left = 360
      Top = 131
      Width = 60
      Height = 25
      Caption = 'None'
      TabOrder = 9
      OnClick = btnNoneClick
    end
  end
  object SaveDialog: TSaveDialog
    Options = [ofHideReadOnly, ofPathMustExist]
    Title = 'Select file to export to'
  end
end
