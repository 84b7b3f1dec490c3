object FormMain: TFormMain
  Left = 200
  Top = 120
  Caption = 'Greeter'
  ClientHeight = 140
  ClientWidth = 320
  object LabelWelcome: TLabel
    Left = 16
    Top = 16
    Caption = 'What is your name?'
  end
  object EditName: TEdit
    Left = 16
    Top = 40
    Width = 288
    TabOrder = 0
    Text = 'World'
  end
  object ButtonGreet: TButton
    Left = 16
    Top = 88
    Caption = '&Greet'
    Hint = 'Says hello to the name above'
    TabOrder = 1
    OnClick = ButtonGreetClick
  end
  object ButtonAbout: TButton
    Left = 112
    Top = 88
    Caption = '&About...'
    TabOrder = 2
    OnClick = ButtonAboutClick
  end
end
