VERSION 2.00
Begin Form Labels
   Begin Label Label1
      Caption         =   "Name:"
      Height          =   255
      Left            =   120
      Top             =   240
      Width           =   975
   End
End
