object QtControlsForm: TQtControlsForm
  Left = 0
  Top = 0
  Caption = 'Controls'
  ClientHeight = 360
  ClientWidth = 500
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Position = poScreenCenter
  OnKeyDown = FormKeyDown
  PixelsPerInch = 96
  TextHeight = 13
  object BoldButton: TSpeedButton
    Left = 8
    Top = 8
    Width = 23
    Height = 22
    GroupIndex = 1
    Caption = 'B'
    OnClick = StyleButtonClick
  end
  object ItalicButton: TSpeedButton
    Left = 32
    Top = 8
    Width = 23
    Height = 22
    GroupIndex = 1
    Caption = 'I'
    OnClick = StyleButtonClick
  end
  object KindGroup: TRadioGroup
    Left = 8
    Top = 40
    Width = 200
    Height = 90
    Caption = 'Format'
    Columns = 2
    Items.Strings = (
      'Text'
      'XML'
      'TMX')
    TabOrder = 0
    OnClick = KindGroupClick
  end
  object LanguageList: TCheckListBox
    Left = 216
    Top = 40
    Width = 130
    Height = 90
    Items.Strings = (
      'English'
      'German'
      'French')
    TabOrder = 1
    OnClickCheck = LanguageListClickCheck
  end
  object LocaleTree: TTreeView
    Left = 354
    Top = 40
    Width = 138
    Height = 160
    HideSelection = False
    TabOrder = 2
    OnChange = LocaleTreeChange
  end
  object NameEdit: TEdit
    Left = 8
    Top = 140
    Width = 200
    Height = 21
    Hint = 'Project name|The name the project is saved under'
    PopupMenu = EditMenu
    ShowHint = True
    TabOrder = 3
    Text = 'Project'
    OnKeyDown = NameEditKeyDown
  end
  object Progress: TProgressBar
    Left = 216
    Top = 142
    Width = 130
    Height = 17
    Position = 40
    TabOrder = 4
  end
  object Pages: TPageControl
    Left = 8
    Top = 170
    Width = 338
    Height = 130
    ActivePage = GeneralSheet
    TabOrder = 5
    object GeneralSheet: TTabSheet
      Caption = 'General'
      object GeneralLabel: TLabel
        Left = 8
        Top = 8
        Width = 120
        Height = 13
        Caption = 'General settings'
      end
    end
    object AdvancedSheet: TTabSheet
      Caption = 'Advanced'
      object AdvancedBox: TCheckBox
        Left = 8
        Top = 8
        Width = 150
        Height = 17
        Caption = 'Keep backups'
        TabOrder = 0
      end
    end
  end
  object Status: TStatusBar
    Left = 0
    Top = 341
    Width = 500
    Height = 19
    Panels = <
      item
        Alignment = taRightJustify
        Text = 'Row 1'
        Width = 100
      end
      item
        Text = 'Ready'
        Width = 200
      end
      item
        Text = 'Index built'
        Width = 50
      end>
  end
  object EditMenu: TPopupMenu
    OnPopup = EditMenuPopup
    Left = 400
    Top = 260
    object ClearItem: TMenuItem
      Caption = '&Clear'
      OnClick = ClearItemClick
    end
  end
end
