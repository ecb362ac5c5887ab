VERSION 2.00
Begin Form Broken
   Begin KVText Text1
   End
   Height = 10
End
