object FFireOption: TFFireOption
  Caption = 'MervoFire Options'
  ClientWidth = 456
  ClientHeight = 341
  BorderStyle = bsSingle
  Position = poScreenCenter
  Color = clBtnFace
  Font.Name = 'Verdana'
  Font.Height = -13
  Font.Color = clWindowText
  OnActivate = FormActivate
  object Label1: TLabel
    Left = 16
    Top = 16
    Width = 118
    Height = 16
    Caption = 'Kind of transition'
  end
  object RbCircle: TRadioButton
    Left = 40
    Top = 48
    Width = 113
    Height = 25
    Caption = 'Circle'
    Checked = True
    TabOrder = 2
    OnClick = RbCircleClick
  end
  object RbBurningCenter: TRadioButton
    Left = 40
    Top = 77
    Width = 121
    Height = 25
    Caption = 'BurningCenter'
    TabOrder = 3
    OnClick = RbCircleClick
  end
  object RbBurningCenter2: TRadioButton
    Left = 40
    Top = 109
    Width = 137
    Height = 25
    Caption = 'Burning Center 2'
    TabOrder = 5
    OnClick = RbCircleClick
  end
  object RbBurningPage: TRadioButton
    Left = 40
    Top = 141
    Width = 121
    Height = 25
    Caption = 'Burning Page'
    TabOrder = 4
    OnClick = RbCircleClick
  end
  object RbBurningPage2: TRadioButton
    Left = 40
    Top = 173
    Width = 121
    Height = 25
    Caption = 'Burning page 2'
    TabOrder = 6
    OnClick = RbCircleClick
  end
  object RbRealFire: TRadioButton
    Left = 40
    Top = 205
    Width = 121
    Height = 25
    Caption = 'Real Fire'
    TabOrder = 7
    OnClick = RbCircleClick
  end
  object RbRotation: TRadioButton
    Left = 40
    Top = 237
    Width = 121
    Height = 25
    Caption = 'Rotation'
    TabOrder = 11
    OnClick = RbCircleClick
  end
  object Panel1: TPanel
    Left = 176
    Top = 32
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
        'East'
        'South'
        'West')
    end
  end
  object Panel3: TPanel
    Left = 176
    Top = 216
    Width = 273
    Height = 73
    BevelOuter = bvNone
    TabOrder = 10
    object CkCustomColors: TCheckBox
      Left = 16
      Top = 8
      Width = 209
      Height = 17
      Caption = 'use Custom flame colors'
      TabOrder = 0
    end
    object Label3: TLabel
      Left = 16
      Top = 40
      Width = 69
      Height = 16
      Caption = 'start color'
    end
    object SColor: TShape
      Left = 94
      Top = 37
      Width = 25
      Height = 25
      Brush.Color = clBlack
      Shape = stRectangle
      OnMouseDown = SColorMouseDown
    end
    object Label4: TLabel
      Left = 134
      Top = 41
      Width = 63
      Height = 16
      Caption = 'end color'
    end
    object EColor: TShape
      Left = 208
      Top = 37
      Width = 25
      Height = 25
      Brush.Color = clBlack
      Shape = stRectangle
      OnMouseDown = EColorMouseDown
    end
  end
  object BtOk: TBitBtn
    Left = 248
    Top = 304
    Width = 75
    Height = 25
    Caption = 'OK'
    Kind = bkOK
    TabOrder = 0
    OnClick = BtOkClick
  end
  object BitBtn2: TBitBtn
    Left = 344
    Top = 304
    Width = 89
    Height = 25
    Caption = 'Cancel'
    Kind = bkCancel
    TabOrder = 1
  end
  object ColorDialog1: TColorDialog
  end
end
