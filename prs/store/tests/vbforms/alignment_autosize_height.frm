VERSION 2.00
Begin Form Sizes
   Begin KVText Text1
      Alignment       =   1
      AutoSize        =   -1  'True
      Height          =   495
      Width           =   1815
   End
End
