object FWaterOption: TFWaterOption
  Caption = 'MervoWater Options'
  ClientWidth = 450
  ClientHeight = 285
  BorderStyle = bsSingle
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
  object RbCircles: TRadioButton
    Left = 40
    Top = 48
    Width = 113
    Height = 25
    Caption = 'Circles'
    Checked = True
    TabOrder = 2
    OnClick = RbRain2Click
  end
  object RbRain: TRadioButton
    Left = 40
    Top = 77
    Width = 121
    Height = 25
    Caption = 'Rain'
    TabOrder = 3
    OnClick = RbRain2Click
  end
  object RbSwimmingPool: TRadioButton
    Left = 40
    Top = 109
    Width = 121
    Height = 25
    Caption = 'Reflect'
    TabOrder = 6
    OnClick = RbRain2Click
  end
  object RbBlur: TRadioButton
    Left = 40
    Top = 141
    Width = 121
    Height = 25
    Caption = 'blur'
    TabOrder = 7
    OnClick = RbRain2Click
  end
  object RbRain3: TRadioButton
    Left = 40
    Top = 173
    Width = 121
    Height = 25
    Caption = 'Little Rain'
    TabOrder = 5
    OnClick = RbRain2Click
  end
  object RbRain2: TRadioButton
    Left = 40
    Top = 205
    Width = 121
    Height = 25
    Caption = 'splash'
    TabOrder = 4
    OnClick = RbRain2Click
  end
  object RbRain4: TRadioButton
    Left = 40
    Top = 237
    Width = 121
    Height = 25
    Caption = 'Rain 2'
    TabOrder = 10
    OnClick = RbRain2Click
  end
  object Panel1: TPanel
    Left = 168
    Top = 24
    Width = 265
    Height = 137
    BevelOuter = bvNone
    TabOrder = 8
    object Lb1: TLabel
      Left = 16
      Top = 8
      Width = 163
      Height = 16
      Caption = 'bitmap used by transition'
    end
    object Lb2: TLabel
      Left = 32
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
      TabOrder = 1
    end
  end
  object Panel2: TPanel
    Left = 168
    Top = 160
    Width = 273
    Height = 73
    BevelOuter = bvNone
    TabOrder = 9
    object Lb4: TLabel
      Left = 16
      Top = 8
      Width = 60
      Height = 16
      Caption = 'Direction'
    end
    object CbDir: TComboBox
      Left = 54
      Top = 29
      Width = 97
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
  object BtOk: TBitBtn
    Left = 248
    Top = 248
    Width = 75
    Height = 25
    Caption = 'OK'
    Kind = bkOK
    TabOrder = 0
    OnClick = BtOkClick
  end
  object BitBtn2: TBitBtn
    Left = 344
    Top = 248
    Width = 89
    Height = 25
    Caption = 'Cancel'
    Kind = bkCancel
    TabOrder = 1
  end
end
