object FormAbout: TFormAbout
  Left = 240
  Top = 160
  BorderStyle = bsDialog
  Caption = 'About Greeter'
  ClientHeight = 160
  ClientWidth = 280
  OnCreate = FormCreate
  object LabelTitle: TLabel
    Left = 16
    Top = 16
    Caption = 'Greeter'
  end
  object MemoNotes: TMemo
    Left = 16
    Top = 40
    Width = 248
    Height = 64
    Lines.Strings = (
      'A small application'
      'to try the localization tools on.')
    ReadOnly = True
    TabOrder = 0
  end
  object ButtonOk: TButton
    Left = 104
    Top = 120
    Caption = 'OK'
    ModalResult = 1
    TabOrder = 1
  end
end
