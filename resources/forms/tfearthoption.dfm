object FEarthOption: TFEarthOption
  Caption = 'MervoEarth Options'
  ClientWidth = 450
  ClientHeight = 408
  BorderStyle = bsSingle
  Position = poScreenCenter
  Color = clBtnFace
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
  object RbBreakDown: TRadioButton
    Left = 40
    Top = 48
    Width = 113
    Height = 25
    Caption = 'BreakDown'
    TabOrder = 2
    OnClick = RbStepClick
  end
  object RbPuzzle: TRadioButton
    Left = 40
    Top = 77
    Width = 121
    Height = 25
    Caption = 'Puzzle'
    Checked = True
    TabOrder = 3
    OnClick = RbStepClick
  end
  object RbBreakBottom: TRadioButton
    Left = 40
    Top = 109
    Width = 121
    Height = 25
    Caption = 'BreakBottom'
    TabOrder = 6
    OnClick = RbStepClick
  end
  object RbRunAway: TRadioButton
    Left = 40
    Top = 141
    Width = 121
    Height = 25
    Caption = 'Run Away'
    TabOrder = 7
    OnClick = RbStepClick
  end
  object RbStep: TRadioButton
    Left = 40
    Top = 189
    Width = 121
    Height = 25
    Caption = 'Step'
    TabOrder = 4
    OnClick = RbStepClick
  end
  object RbBreak: TRadioButton
    Left = 40
    Top = 229
    Width = 121
    Height = 25
    Caption = 'Break'
    TabOrder = 5
    OnClick = RbStepClick
  end
  object Shape1: TShape
    Left = 168
    Top = 24
    Width = 1
    Height = 153
  end
  object Shape2: TShape
    Left = 168
    Top = 184
    Width = 1
    Height = 33
  end
  object Shape3: TShape
    Left = 168
    Top = 224
    Width = 1
    Height = 129
  end
  object Panel3: TPanel
    Left = 176
    Top = 16
    Width = 265
    Height = 161
    Caption = ''
    BevelOuter = bvNone
    TabOrder = 9
    object Label5: TLabel
      Left = 0
      Top = 1
      Width = 72
      Height = 16
      Caption = 'Defomation'
    end
    object TbDeform: TTrackBar
      Left = 0
      Top = 19
      Width = 241
      Height = 33
      Orientation = trHorizontal
      Min = 0
      Max = 100
      Position = 0
      Frequency = 10
      TickMarks = tmBottomRight
      TabOrder = 1
      OnChange = TbDeformChange
    end
    object Label4: TLabel
      Left = 240
      Top = 24
      Width = 8
      Height = 16
      Caption = '0'
    end
    object Label6: TLabel
      Left = 0
      Top = 49
      Width = 145
      Height = 16
      Caption = 'Number of pieces in x'
    end
    object TbSizeX: TTrackBar
      Left = 0
      Top = 64
      Width = 241
      Height = 25
      Orientation = trHorizontal
      Min = 2
      Max = 50
      Position = 2
      Frequency = 10
      TickMarks = tmBottomRight
      TabOrder = 2
      OnChange = TbSizeXChange
    end
    object Label2: TLabel
      Left = 240
      Top = 64
      Width = 8
      Height = 16
      Caption = '0'
    end
    object Label7: TLabel
      Left = 0
      Top = 89
      Width = 145
      Height = 16
      Caption = 'Number of pieces in y'
    end
    object TbSizeY: TTrackBar
      Left = 0
      Top = 112
      Width = 241
      Height = 25
      Orientation = trHorizontal
      Min = 2
      Max = 50
      Position = 2
      Frequency = 10
      TickMarks = tmBottomRight
      TabOrder = 3
      OnChange = TbSizeYChange
    end
    object Label3: TLabel
      Left = 240
      Top = 112
      Width = 8
      Height = 16
      Caption = '0'
    end
    object CbDrawBorder: TCheckBox
      Left = 0
      Top = 144
      Width = 105
      Height = 17
      Caption = 'DrawBorder'
      TabOrder = 0
    end
  end
  object Panel2: TPanel
    Left = 176
    Top = 184
    Width = 257
    Height = 33
    Caption = ''
    BevelOuter = bvNone
    TabOrder = 10
    object Lb4: TLabel
      Left = 8
      Top = 8
      Width = 60
      Height = 16
      Caption = 'Direction'
    end
    object CbDir: TComboBox
      Left = 78
      Top = 5
      Width = 107
      Height = 24
      Style = csDropDownList
      TabOrder = 0
      Items.Strings = (
        'Left-down'
        'Up'
        'Right-Up'
        'Down')
    end
  end
  object Panel1: TPanel
    Left = 176
    Top = 224
    Width = 265
    Height = 137
    Caption = ''
    BevelOuter = bvNone
    TabOrder = 8
    object Lb1: TLabel
      Left = 8
      Top = 8
      Width = 166
      Height = 16
      Caption = 'Bitmap used by transition'
    end
    object Lb2: TLabel
      Left = 12
      Top = 32
      Width = 113
      Height = 16
      Caption = 'Cast member name'
    end
    object EdCastMemberName: TEdit
      Left = 55
      Top = 53
      Width = 122
      Height = 24
      Text = ''
      TabOrder = 0
    end
    object Lb3: TLabel
      Left = 12
      Top = 80
      Width = 237
      Height = 16
      Caption = 'CastLib Name (default = 1st cast lib)'
    end
    object EdCastLibName: TEdit
      Left = 55
      Top = 101
      Width = 122
      Height = 24
      Text = ''
      TabOrder = 1
    end
  end
  object BtOk: TBitBtn
    Left = 248
    Top = 376
    Width = 75
    Height = 25
    Caption = 'OK'
    Kind = bkOK
    TabOrder = 0
    OnClick = BtOkClick
  end
  object BitBtn2: TBitBtn
    Left = 344
    Top = 376
    Width = 89
    Height = 25
    Caption = 'Cancel'
    Kind = bkCancel
    TabOrder = 1
  end
end
