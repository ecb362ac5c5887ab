VERSION 2.00
Begin Form Choices
   Begin KVFrame Frame1
      Caption         =   "Pay by"
      Height          =   1335
      Left            =   240
      Top             =   240
      Width           =   2535
      Begin KVRadio Radio1
         Caption         =   "Card"
         Height          =   255
         Left            =   120
         Top             =   360
         Width           =   1215
      End
   End
End
