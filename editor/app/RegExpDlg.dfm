object dlgRegExp: TdlgRegExp
  Left = 0
  Top = 0
  BorderStyle = bsDialog
  Caption = 'Regular Expression'
  ClientHeight = 360
  ClientWidth = 440
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object lblExp: TLabel
    Left = 8
    Top = 8
    Width = 160
    Height = 13
    Caption = 'Enter the Regular Expression:'
  end
  object edExp: TEdit
    Left = 8
    Top = 24
    Width = 424
    Height = 21
    TabOrder = 0
  end
  object reSyntax: TMemo
    Left = 8
    Top = 54
    Width = 424
    Height = 264
    Color = clBtnFace
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clWindowText
    Font.Height = -11
    Font.Name = 'Courier New'
    Font.Style = []
    ParentFont = False
    Lines.Strings = (
      '\      quotes the next character: \. \* \\ \( \['
      '^      start of the line'
      '$      end of the line'
      '.      any character'
      '*      the item before, zero or more times'
      '+      the item before, one or more times'
      '?      the item before, zero times or once'
      '*? +? ??  the same, as few times as possible'
      '{n}    exactly n times'
      '{n,}   at least n times'
      '{n,m}  at least n and at most m times'
      '(...)  a group'
      '\1..\9 the text the group of that number matched'
      'a|b    a or b'
      '[abc]  one of the characters a, b, c'
      '[a-z]  one character from a to z'
      '[^abc] any character except a, b, c'
      '\b     a word boundary'
      '\B     no word boundary'
      '\d     a digit;  \D  not a digit'
      '\s     white space;  \S  not white space'
      '\w     a word character;  \W  not a word character'
      '\t \n \r \f \e  tab, line feed, carriage return, form feed, escape'
      '\nnn   the character of the octal code nnn'
      '\xnn   the character of the hexadecimal code nn'
      '\x{nnnn}  the character of the hexadecimal code nnnn')
    ReadOnly = True
    ScrollBars = ssVertical
    WordWrap = False
    TabOrder = 1
  end
  object btnOK: TButton
    Left = 276
    Top = 328
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 2
  end
  object btnCancel: TButton
    Left = 357
    Top = 328
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 3
  end
end
