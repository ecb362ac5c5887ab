VERSION 2.00
Begin Form Mixed
   Begin CommonDialog Dialog1
      Left            =   5000
      Begin KVText Inner
         Height          =   285
      End
   End
   Begin KVText After
      Height          =   300
   End
End
