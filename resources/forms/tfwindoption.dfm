object FWindOption: TFWindOption
  Caption = 'FWindOption'
  Width = 375
  Height = 371
  ClientWidth = 367
  ClientHeight = 344
  BorderStyle = bsSizeable
  Position = poScreenCenter
  Font.Name = 'Verdana'
  Font.Height = -13
  OnActivate = FormActivate
  object Label1: TLabel
    Left = 16
    Top = 16
    Width = 118
    Height = 16
    Caption = 'Kind of transition'
  end
  object RbSideWind: TRadioButton
    Left = 32
    Top = 37
    Width = 121
    Height = 25
    Caption = 'SideWind'
    Checked = True
    TabOrder = 3
    OnClick = RbSandClick
  end
  object RbPush: TRadioButton
    Left = 32
    Top = 69
    Width = 121
    Height = 25
    Caption = 'Push'
    TabOrder = 6
    OnClick = RbSandClick
  end
  object RbBlackHole: TRadioButton
    Left = 32
    Top = 101
    Width = 121
    Height = 25
    Caption = 'Black Hole'
    TabOrder = 7
    OnClick = RbSandClick
  end
  object RbExpand: TRadioButton
    Left = 32
    Top = 133
    Width = 121
    Height = 25
    Caption = 'Expand'
    TabOrder = 5
    OnClick = RbSandClick
  end
  object RbLoop: TRadioButton
    Left = 32
    Top = 165
    Width = 121
    Height = 25
    Caption = 'Loop'
    TabOrder = 4
    OnClick = RbSandClick
  end
  object Rbcenter: TRadioButton
    Left = 32
    Top = 197
    Width = 121
    Height = 25
    Caption = 'Center'
    TabOrder = 9
    OnClick = RbSandClick
  end
  object RdExplosion: TRadioButton
    Left = 32
    Top = 229
    Width = 121
    Height = 25
    Caption = 'Explosion'
    TabOrder = 10
    OnClick = RbSandClick
  end
  object RbSand: TRadioButton
    Left = 32
    Top = 264
    Width = 113
    Height = 25
    Caption = 'Sand'
    Visible = False
    TabOrder = 2
    OnClick = RbSandClick
  end
  object Shape1: TShape
    Left = 160
    Top = 32
    Width = 1
    Height = 65
    Shape = stRectangle
  end
  object Shape2: TShape
    Left = 160
    Top = 192
    Width = 1
    Height = 65
    Shape = stRectangle
  end
  object Panel2: TPanel
    Left = 168
    Top = 32
    Width = 169
    Height = 65
    BevelOuter = bvNone
    TabOrder = 8
    object Lb4: TLabel
      Left = 8
      Top = 8
      Width = 58
      Height = 16
      Caption = 'Direction'
    end
    object CbDir: TComboBox
      Left = 22
      Top = 29
      Width = 107
      Height = 24
      Style = csDropDownList
      TabOrder = 0
      Items.Strings = (
        'North'
        'North - East'
        'East'
        'South - East'
        'South'
        'South - West'
        'West'
        'Nord- West')
    end
  end
  object Panel1: TPanel
    Left = 168
    Top = 192
    Width = 185
    Height = 89
    BevelOuter = bvNone
    TabOrder = 11
    object Label2: TLabel
      Left = 8
      Top = 8
      Width = 36
      Height = 16
      Caption = 'Size :'
    end
    object TbSize: TTrackBar
      Left = 8
      Top = 32
      Width = 169
      Height = 33
      Orientation = trHorizontal
      Max = 100
      Min = 1
      Position = 100
      Frequency = 10
      TickMarks = tmBottomRight
      TabOrder = 0
    end
    object Label3: TLabel
      Left = 16
      Top = 64
      Width = 7
      Height = 16
      Caption = '1'
    end
    object Label4: TLabel
      Left = 153
      Top = 64
      Width = 24
      Height = 16
      Caption = '100'
    end
  end
  object BtOk: TBitBtn
    Left = 176
    Top = 304
    Width = 75
    Height = 25
    Caption = 'OK'
    Kind = bkOK
    TabOrder = 0
    OnClick = BtOkClick
  end
  object BitBtn2: TBitBtn
    Left = 272
    Top = 304
    Width = 89
    Height = 25
    Caption = 'Cancel'
    Kind = bkCancel
    TabOrder = 1
  end
end
