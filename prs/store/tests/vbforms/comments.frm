VERSION 2.00
Begin Form Commented
   Caption         =   "Orders"   ' the caption
   Begin KVText Text1
      Height          =   285   ' one line high
      Text            =   "Don't"
      Width           =   1200'no blank
   End
End
