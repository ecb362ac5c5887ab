VERSION 2.00
Begin Form Tagged
   Begin KVText Text1
      Tag             =   "Cust,col=name"
   End
   Begin KVText Text2
      Tag             =   "City,ignored,col=city"
   End
End
