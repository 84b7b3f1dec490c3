object dlgExtractHardcoded: TdlgExtractHardcoded
  Left = 0
  Top = 0
  BorderStyle = bsSizeToolWin
  Caption = 'Extract hardcoded strings'
  ClientHeight = 384
  ClientWidth = 620
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object pcSteps: TPageControl
    Left = 0
    Top = 0
    Width = 620
    Height = 348
    ActivePage = tsUnits
    Align = alClient
    TabOrder = 0
    object tsUnits: TTabSheet
      Caption = 'Units'
      object pnlUnitsGrid: TPanel
        Left = 8
        Top = 8
        Width = 468
        Height = 260
        Anchors = [akLeft, akTop, akRight, akBottom]
        BevelOuter = bvNone
        Caption = ''
      end
      object btnSelectAll: TButton
        Left = 484
        Top = 8
        Width = 120
        Height = 25
        Caption = 'Select All'
        Anchors = [akTop, akRight]
        OnClick = btnSelectAllClick
      end
      object btnUnselectAll: TButton
        Left = 484
        Top = 40
        Width = 120
        Height = 25
        Caption = 'Unselect All'
        Anchors = [akTop, akRight]
        OnClick = btnUnselectAllClick
      end
      object btnInvertSelection: TButton
        Left = 484
        Top = 72
        Width = 120
        Height = 25
        Caption = 'Invert Selection'
        Anchors = [akTop, akRight]
        OnClick = btnInvertSelectionClick
      end
      object btnManageUnits: TButton
        Left = 484
        Top = 120
        Width = 120
        Height = 25
        Caption = 'Manage external units..'
        Anchors = [akTop, akRight]
        OnClick = btnManageUnitsClick
      end
      object pnlCPP: TPanel
        Left = 8
        Top = 276
        Width = 468
        Height = 28
        Anchors = [akLeft, akRight, akBottom]
        BevelOuter = bvNone
        Caption = ''
        object rbPascal: TRadioButton
          Left = 8
          Top = 6
          Width = 180
          Height = 17
          Caption = 'Store in Pascal unit'
          Checked = True
          OnClick = rbResTypeClick
        end
        object rbRC: TRadioButton
          Left = 200
          Top = 6
          Width = 180
          Height = 17
          Caption = 'Store in .RC file'
          OnClick = rbResTypeClick
        end
      end
      object lblFileName: TLabel
        Left = 8
        Top = 314
        Width = 150
        Height = 13
        Anchors = [akLeft, akBottom]
        Caption = 'Resource strings file:'
      end
      object edFileName: TEdit
        Left = 160
        Top = 310
        Width = 316
        Height = 21
        Anchors = [akLeft, akRight, akBottom]
        Text = 'PrjConst.pas'
      end
      object btnScan: TButton
        Left = 484
        Top = 308
        Width = 120
        Height = 25
        Caption = 'Scan'
        Anchors = [akRight, akBottom]
        Default = True
        OnClick = btnScanClick
      end
    end
    object tsUnit: TTabSheet
      Caption = 'Unit'
      object lblUnitTitle: TLabel
        Left = 8
        Top = 8
        Width = 468
        Height = 13
        Caption = ''
      end
      object pnlStringsGrid: TPanel
        Left = 8
        Top = 26
        Width = 468
        Height = 160
        Anchors = [akLeft, akTop, akRight, akBottom]
        BevelOuter = bvNone
        Caption = ''
      end
      object SourceCodePanel: TPanel
        Left = 8
        Top = 192
        Width = 468
        Height = 116
        Anchors = [akLeft, akRight, akBottom]
        BevelOuter = bvLowered
        Caption = ''
        object memSource: TMemo
          Left = 0
          Top = 0
          Width = 468
          Height = 116
          Align = alClient
          Font.Charset = DEFAULT_CHARSET
          Font.Color = clWindowText
          Font.Height = -12
          Font.Name = 'Courier New'
          Font.Style = []
          ParentFont = False
          ReadOnly = True
          ScrollBars = ssBoth
          WordWrap = False
        end
      end
      object btnSelAllStr: TButton
        Left = 484
        Top = 26
        Width = 120
        Height = 25
        Caption = 'Select All'
        Anchors = [akTop, akRight]
        OnClick = btnSelAllStrClick
      end
      object btnUnselAllStr: TButton
        Left = 484
        Top = 58
        Width = 120
        Height = 25
        Caption = 'Unselect All'
        Anchors = [akTop, akRight]
        OnClick = btnUnselAllStrClick
      end
      object btnInvertStr: TButton
        Left = 484
        Top = 90
        Width = 120
        Height = 25
        Caption = 'Invert Selection'
        Anchors = [akTop, akRight]
        OnClick = btnInvertStrClick
      end
      object btnNext: TButton
        Left = 484
        Top = 276
        Width = 120
        Height = 25
        Caption = 'Next'
        Anchors = [akRight, akBottom]
        OnClick = btnNextClick
      end
      object btnStop: TButton
        Left = 484
        Top = 308
        Width = 120
        Height = 25
        Caption = 'Stop'
        Anchors = [akRight, akBottom]
        ModalResult = 3
      end
    end
    object tsFinish: TTabSheet
      Caption = 'Finish'
      object lblFinish: TLabel
        Left = 8
        Top = 140
        Width = 596
        Height = 20
        Alignment = taCenter
        Anchors = [akLeft, akTop, akRight]
        AutoSize = False
        Caption = 'Process complete!'
        Font.Charset = DEFAULT_CHARSET
        Font.Color = clWindowText
        Font.Height = -16
        Font.Name = 'MS Sans Serif'
        Font.Style = [fsBold]
        ParentFont = False
      end
      object btnFinish: TButton
        Left = 484
        Top = 308
        Width = 120
        Height = 25
        Caption = 'Finish'
        Anchors = [akRight, akBottom]
        Default = True
        ModalResult = 1
      end
    end
  end
  object pnlBottom: TPanel
    Left = 0
    Top = 348
    Width = 620
    Height = 36
    Align = alBottom
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 1
    object btnHelp: TButton
      Left = 532
      Top = 6
      Width = 80
      Height = 25
      Caption = 'Help'
      Anchors = [akTop, akRight]
      OnClick = btnHelpClick
    end
  end
end
